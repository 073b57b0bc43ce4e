#pragma once
// CK9172uiApp: prepares the process, keeps it the only instance, carries out the start-up signals and
// runs the main sheet.

#include <string>
#include <vector>

class CK9172uiApp final
{
public:
    CK9172uiApp(int& argc, char** argv);

    // Returns false in every case: the process ends when it returns, with exitCode(). The signals to a
    // running instance need no display; the window system is started only for the first instance.
    bool InitInstance();
    int exitCode() const { return m_exitCode; }
    const std::string& commandLine() const { return m_commandLine; }
    const std::string& applicationName() const { return m_applicationName; }

private:
    int& m_argc;
    char** m_argv;
    std::string m_commandLine;
    std::string m_applicationName;
    int m_exitCode = 0;
};

std::string ApplicationNameFromPath(const std::string& programPath);
