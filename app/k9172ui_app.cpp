#include "app/k9172ui_app.h"

#include "app/command_line.h"
#include "gui/main_sheet.h"
#include "platform/os_version.h"
#include "platform/os_version_code.h"
#include "platform/single_instance.h"
#include "profiles/profile_store.h"

#include <QApplication>

#include <cstdio>

namespace {

constexpr const char* kCaption = "Orvex K9172A Windows Configuration Utility";

} // namespace

std::string ApplicationNameFromPath(const std::string& programPath)
{
    const auto slash = programPath.find_last_of('/');
    std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name.empty() ? std::string("k9172ui") : name;
}

CK9172uiApp::CK9172uiApp(int& argc, char** argv)
    : m_argc(argc), m_argv(argv),
      m_commandLine(app::JoinCommandLine(std::vector<std::string>(argv, argv + argc))),
      m_applicationName(ApplicationNameFromPath(argc > 0 ? argv[0] : ""))
{
}

bool CK9172uiApp::InitInstance()
{
    // No socket layer needs starting here: the echo engine opens its own socket when a test runs.
    profiles::SetRegistryRoot("Orvex Wireless", m_applicationName);
    const char signal = app::CommandLineSignal(m_commandLine);

    auto lock = platform::InstanceLock::Acquire(m_applicationName);
    if (!lock) {
        const auto request =
            signal == 'r' ? platform::InstanceRequest::Close : platform::InstanceRequest::Show;
        if (platform::SendToInstance(m_applicationName, request) == platform::InstanceAnswer::NoAnswer) {
            std::fprintf(stderr, "%s: the running instance does not answer; giving up\n",
                         m_applicationName.c_str());
            m_exitCode = 1;
        }
        return false;
    }
    if (signal == 'r')
        return false;

    platform::SetOsVersionCode(platform::GetOsVersionCode(platform::GetOsVersionInfo()));
    QApplication application(m_argc, m_argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QString::fromStdString(m_applicationName));
    CK9172uiDlg sheet(QString::fromLatin1(kCaption), signal, m_applicationName);
    sheet.DoModal();
    return false;
}
