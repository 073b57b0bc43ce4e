/*
 * Builds command lines for the k9172nm binary and runs them either to their end or as a background
 * child whose lifetime is tied to an object. The child's output goes to a file that is read back
 * while it runs and removed only after the child has been stopped.
 */
#include "tests/nm/nm_driver_process.h"

#include "platform/device_channel.h"
#include "tests/support/temp_runtime.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace testing_support {

CommandResult Nm(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{K9172NM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv);
}

nlohmann::json NmStatus()
{
    const CommandResult result = Nm({"status"});
    // With exceptions off, text that is not JSON gives a discarded value, so callers test
    // is_object() before they index it.
    return nlohmann::json::parse(result.out, nullptr, false);
}

bool AdapterPresent()
{
    const platform::DeviceHandle handle = platform::OpenDevice(platform::kDevicePath);
    if (handle == platform::kInvalidDevice)
        return false;
    platform::CloseDevice(handle);
    return true;
}

NmDriverProcess::NmDriverProcess(const std::vector<std::string>& args)
{
    const char* runtime = std::getenv("K9172_RUNTIME_DIR");
    m_outputFile = std::string(runtime ? runtime : "/tmp") + "-k9172nm-" + std::to_string(getpid()) + ".out";
    std::vector<std::string> argv{K9172NM_PATH, "run"};
    argv.insert(argv.end(), args.begin(), args.end());
    m_process = std::make_unique<ChildProcess>(argv, m_outputFile);
}

NmDriverProcess::~NmDriverProcess()
{
    stop();
    unlink(m_outputFile.c_str());
}

bool NmDriverProcess::waitForAdapter(int timeoutMs)
{
    return WaitUntil([&] { return m_process->running() && AdapterPresent(); }, timeoutMs);
}

int NmDriverProcess::stop()
{
    if (!m_process->running())
        return m_process->wait(0);
    // A process halted by SIGSTOP would leave SIGTERM pending, so it is continued first.
    m_process->signal(SIGCONT);
    m_process->signal(SIGTERM);
    const int code = m_process->wait(10000);
    // A negative code means it outlasted the ten seconds.
    if (code < 0) {
        m_process->signal(SIGKILL);
        return m_process->wait(5000);
    }
    return code;
}

std::string NmDriverProcess::output() const
{
    return ReadFile(m_outputFile);
}

} // namespace testing_support
