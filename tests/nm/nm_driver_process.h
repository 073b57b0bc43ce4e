#pragma once
// The real k9172nm for a test: run on the test's runtime folder and hives, against the NetworkManager on
// DBUS_SYSTEM_BUS_ADDRESS (the test's stand-in), and its subcommands.

#include "tests/support/sim_process.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// `k9172nm` with these arguments, run to its end.
CommandResult Nm(const std::vector<std::string>& args);
// `k9172nm status` as JSON; null when it prints none.
nlohmann::json NmStatus();
// Whether the device socket serves a handle now (opened and closed again at once).
bool AdapterPresent();

class NmDriverProcess final
{
public:
    // Starts `k9172nm run` with these arguments; what it prints goes to a file beside the runtime folder.
    explicit NmDriverProcess(const std::vector<std::string>& args = {});
    ~NmDriverProcess();
    NmDriverProcess(const NmDriverProcess&) = delete;
    NmDriverProcess& operator=(const NmDriverProcess&) = delete;

    bool running() { return m_process->running(); }
    int pid() const { return m_process->pid(); }
    // Waits until the device socket serves a handle.
    bool waitForAdapter(int timeoutMs = 20000);
    // Waits for the exit; its code, or -1 while it still runs.
    int wait(int timeoutMs) { return m_process->wait(timeoutMs); }
    // Sends SIGTERM and waits; returns the exit code.
    int stop();
    // Everything it printed so far.
    std::string output() const;

private:
    std::string m_outputFile;
    std::unique_ptr<ChildProcess> m_process;
};

} // namespace testing_support
