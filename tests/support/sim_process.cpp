/*
 * Starts programs with posix_spawn and collects their output and exit codes. RunCommand runs one
 * to its end, and the simulator and registry helpers build on it; ChildProcess and SimProcess keep
 * one in the background and reap it themselves. The simulator commands are separate processes that
 * inherit this process's environment, which is how they share a test's folders. A child killed by
 * a signal is reported as 128 plus the signal number, so SIGKILL (9) gives 137.
 */
#include "tests/support/sim_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// Passed to each spawn, so variables set with setenv during a test reach the children.
extern char** environ;

namespace testing_support {
namespace {

// The pointers borrow from args, which must outlive the result and stay unchanged. The closing
// null is what posix_spawn needs to find the end.
std::vector<char*> Argv(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

} // namespace

CommandResult RunCommand(const std::vector<std::string>& args)
{
    CommandResult result;
    int out[2];
    int err[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 below
    // do not carry the flag and survive.
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = -1;
    auto argv = Argv(args);
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or the pipes would never report end of file and the
    // loop below would not finish.
    close(out[1]);
    close(err[1]);
    if (rc == 0) {
        // Both pipes are drained together. Reading one to its end first could deadlock with a
        // child blocked on the other, full one.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        int open = 2;
        char buffer[4096];
        while (open > 0 && poll(fds, 2, -1) > 0) {
            for (int i = 0; i < 2; ++i) {
                // A hangup can arrive without readable data; the read must still happen, as its
                // zero result is what closes the entry.
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
                if (got > 0) {
                    (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(got));
                } else {
                    // poll skips negative descriptors, so the finished pipe stays in the array
                    // without waking the loop.
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    close(out[0]);
    close(err[0]);
    return result;
}

CommandResult Sim(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{K9172SIM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv);
}

CommandResult Reg(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{K9172REG_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv);
}

std::vector<nlohmann::json> SimLog(bool showSecrets)
{
    std::vector<nlohmann::json> entries;
    std::istringstream in(
        Sim(showSecrets ? std::vector<std::string>{"log", "--show-secrets"} : std::vector<std::string>{"log"})
            .out);
    // The log holds one JSON value per line; a line that does not parse throws.
    for (std::string line; std::getline(in, line);)
        entries.push_back(nlohmann::json::parse(line));
    return entries;
}

int SimLogged(const std::string& name)
{
    int count = 0;
    // An entry without a name reads as empty text instead of throwing.
    for (const auto& entry : SimLog())
        count += entry.value("name", "") == name ? 1 : 0;
    return count;
}

std::string DemoWorldPath()
{
    return std::string(K9172_SOURCE_DIR) + "/sim/worlds/demo.json";
}

ChildProcess::ChildProcess(const std::vector<std::string>& args) : ChildProcess(args, std::string()) {}

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::string& outputFile)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
        // Appending keeps what the file already holds. Standard error is then duplicated from
        // descriptor 1, so this open has to come first.
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    auto argv = Argv(args);
    pid_t pid = -1;
    // If the spawn fails, m_pid stays -1 and the other methods treat the object as having no
    // process.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
    if (running()) {
        // A stopped process does not act on SIGTERM until it is continued, so SIGCONT goes first.
        // SIGKILL follows if five seconds are not enough.
        kill(m_pid, SIGCONT);
        kill(m_pid, SIGTERM);
        if (wait(5000) < 0) {
            kill(m_pid, SIGKILL);
            wait(5000);
        }
    }
}

bool ChildProcess::running()
{
    // wait(0) also reaps a finished child and clears m_pid, so it must be evaluated first. The pid
    // check then tells a running child from one that never started, since both give -1.
    return wait(0) == -1 && m_pid > 0;
}

void ChildProcess::signal(int number)
{
    if (m_pid > 0)
        kill(m_pid, number);
}

int ChildProcess::wait(int timeoutMs)
{
    // Once the child is reaped, later calls return the stored code.
    if (m_pid <= 0)
        return m_exitCode;
    for (int waited = 0;; waited += 10) {
        int status = 0;
        // The check precedes the timeout test, so wait(0) looks exactly once. With a timeout of 25
        // the checks come at about 0, 10, 20 and 30 ms before -1 is returned.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // A reaped pid may be reused by the system, so it is forgotten before anyone can
            // signal it.
            m_pid = -1;
            return m_exitCode;
        }
        if (waited >= timeoutMs)
            return -1;
        usleep(10 * 1000);
    }
}

SimProcess::SimProcess(const std::vector<std::string>& args)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> all{K9172SIM_PATH, "run"};
    all.insert(all.end(), args.begin(), args.end());
    auto argv = Argv(all);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return;
    }
    m_pid = pid;
    std::string seen;
    pollfd fd{out[0], POLLIN, 0};
    char buffer[256];
    // The text is accumulated because the ready line may be split over several reads. The ten
    // seconds apply to each wait for output, not to the whole start; end of file before the line
    // leaves m_ready false.
    while (seen.find("ready\n") == std::string::npos && poll(&fd, 1, 10000) > 0) {
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        seen.append(buffer, static_cast<size_t>(got));
    }
    close(out[0]);
    m_ready = seen.find("ready\n") != std::string::npos;
}

SimProcess::~SimProcess()
{
    stop();
}

int SimProcess::stop()
{
    // Makes a second call harmless, as when the destructor runs after a test has stopped the
    // simulator itself; that call returns -1.
    if (m_pid < 0)
        return -1;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string WpaWorldPath()
{
    return std::string(K9172_SOURCE_DIR) + "/tests/support/worlds/wpa.json";
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so it runs at least once even with a timeout of
    // zero.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace testing_support
