/*
 * Turns termination signals into bytes on a non-blocking pipe. The constructor makes the pipe
 * before it installs the handler, the handler writes the signal's number, and take() drains the
 * read end on the caller's thread. The pipe and the saved handlers are shared by the whole
 * process, so only one object may exist at a time.
 */
#include "platform/termination_signals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1};
struct sigaction g_previous[kSignals.size()];

void OnSignal(int number)
{
    // Only what is safe in a handler: one byte into the pipe.
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    if (g_pipe[0] < 0)
        return;
    // The old handlers return before the pipe closes, so that OnSignal does not write to a closed
    // descriptor.
    for (size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

int TerminationSignals::fd() const
{
    return g_pipe[0];
}

int TerminationSignals::take()
{
    int number = 0;
    unsigned char byte = 0;
    // An empty pipe makes read return -1, which ends the loop. The last byte wins: SIGINT followed
    // by SIGTERM gives 15.
    while (g_pipe[0] >= 0 && read(g_pipe[0], &byte, 1) == 1)
        number = byte;
    return number;
}

} // namespace platform
