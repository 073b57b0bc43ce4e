#pragma once
// Runs the real k9172sim daemon and its control commands for a test.

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct CommandResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end with the test's environment, capturing what it prints.
CommandResult RunCommand(const std::vector<std::string>& argv);
CommandResult Sim(const std::vector<std::string>& args);
CommandResult Reg(const std::vector<std::string>& args);
// Every entry of the running simulator's log, in order; keys and passphrases hidden unless showSecrets.
std::vector<nlohmann::json> SimLog(bool showSecrets = false);
// How many exchanges of the named command the simulator has logged.
int SimLogged(const std::string& name);
std::string DemoWorldPath();
// A world of open, WEP, WPA (TKIP), WPA2 ("Lighthouse", passphrase "keepers of the light"), WPA3
// ("Tidewater", "spring tide 2024") and WPA2/WPA3 ("Quayside", "either tide will do") networks.
std::string WpaWorldPath();
// Checks the condition every 50 ms until it holds (true) or timeoutMs has passed (false).
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 6000);

// A program started in the background with the test's environment; ended with SIGTERM if still running.
class ChildProcess final
{
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    // The same, with what the program prints (standard output and error) written to outputFile.
    ChildProcess(const std::vector<std::string>& argv, const std::string& outputFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    int pid() const { return m_pid; }
    bool running();
    void signal(int number);
    // Waits up to timeoutMs for the exit; returns the exit code, or -1 if it is still running.
    int wait(int timeoutMs);

private:
    int m_pid = -1;
    int m_exitCode = -1;
};

class SimProcess final
{
public:
    // Starts `k9172sim run` with these arguments and waits for its "ready" line.
    explicit SimProcess(const std::vector<std::string>& args = {"--world", DemoWorldPath()});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    bool ready() const { return m_ready; }
    int pid() const { return m_pid; }
    // Sends SIGTERM and waits; returns the exit code.
    int stop();

private:
    int m_pid = -1;
    bool m_ready = false;
};

} // namespace testing_support
