#include "platform/unix_socket.h"

#include "platform/paths.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

bool MakeAddress(const std::string& path, sockaddr_un* address)
{
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The terminating zero must fit too: with the 108 bytes Linux gives sun_path, a path of 107
    // bytes passes and one of 108 is refused.
    if (path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

void SetTimeouts(int fd, int timeoutMs)
{
    timeval tv{};
    tv.tv_sec = timeoutMs / 1000;
    // 1500 ms becomes 1 s and 500000 µs. A time-out of 0 means to the socket that calls wait
    // without limit.
    tv.tv_usec = static_cast<suseconds_t>(timeoutMs % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool PeerIsSameUser(int fd)
{
    // The process never changes its user: asked once, not at every connection.
    static const uid_t self = getuid();
    ucred cred{};
    socklen_t size = sizeof cred;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == self;
}

int ConnectUnix(const std::string& path, int timeoutMs)
{
    sockaddr_un address{};
    if (!MakeAddress(path, &address))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Set before connect, because the send time-out also bounds a connect that waits for room in
    // the listener's queue.
    SetTimeouts(fd, timeoutMs);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !PeerIsSameUser(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

int ListenUnix(const std::string& path)
{
    sockaddr_un address{};
    if (!MakeAddress(path, &address))
        return -1;
    struct stat st
    {
    };
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode))
            return -1;
        const int probe = ConnectUnix(path, 500);
        if (probe >= 0) {
            close(probe);
            return -1;
        }
        unlink(path.c_str());
    }
    EnsurePrivateDir(DirName(path));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const mode_t old = umask(0177);
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(old);
    if (!bound || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int AcceptSameUser(int listener, int timeoutMs)
{
    const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!PeerIsSameUser(fd)) {
        close(fd);
        return -1;
    }
    SetTimeouts(fd, timeoutMs);
    return fd;
}

Deadline DeadlineIn(int milliseconds)
{
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
}

namespace {

// Waits until the socket is ready for events or the deadline has passed. The wait is rounded up to whole
// milliseconds: a time-out is never before the deadline.
bool WaitReady(int fd, short events, Deadline deadline)
{
    for (;;) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Rounding up turns -0.4 ms into 0, which still polls once without waiting; from -1 ms on
        // the wait is over.
        if (left.count() < 0)
            return false;
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return true;
        // Only an interrupted poll goes round again, and the time left is computed afresh, so
        // signals do not extend the wait.
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Moves size bytes by repeated calls of step(offset, flags), one recv or send each. Without a deadline the
// socket's own time-outs bound each call; with one, no call blocks: a read waits for readiness first (what it
// reads is the peer's answer, which is rarely there yet), a write tries first (the socket's buffer has room
// as a rule) and waits only when it is full.
template <typename Step>
bool TransferFull(int fd, size_t size, short events, const Deadline* deadline, Step&& step)
{
    size_t done = 0;
    bool wait = events == POLLIN;
    while (done < size) {
        if (deadline && wait && !WaitReady(fd, events, *deadline))
            return false;
        wait = true;
        const ssize_t moved = step(done, deadline ? MSG_DONTWAIT : 0);
        if (moved < 0 && (errno == EINTR || (deadline && errno == EAGAIN)))
            continue;
        if (moved <= 0)
            return false;
        done += static_cast<size_t>(moved);
    }
    return true;
}

bool ReadFullUntil(int fd, void* data, size_t size, const Deadline* deadline)
{
    auto* bytes = static_cast<char*>(data);
    return TransferFull(fd, size, POLLIN, deadline,
                        [&](size_t done, int flags) { return recv(fd, bytes + done, size - done, flags); });
}

bool WriteFullUntil(int fd, const void* data, size_t size, const Deadline* deadline)
{
    const auto* bytes = static_cast<const char*>(data);
    return TransferFull(fd, size, POLLOUT, deadline, [&](size_t done, int flags) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
        // SIGPIPE, which would end the process by default.
        return send(fd, bytes + done, size - done, MSG_NOSIGNAL | flags);
    });
}

} // namespace

bool ReadFull(int fd, void* data, size_t size)
{
    return ReadFullUntil(fd, data, size, nullptr);
}

bool WriteFull(int fd, const void* data, size_t size)
{
    return WriteFullUntil(fd, data, size, nullptr);
}

bool ReadFull(int fd, void* data, size_t size, Deadline deadline)
{
    return ReadFullUntil(fd, data, size, &deadline);
}

bool WriteFull(int fd, const void* data, size_t size, Deadline deadline)
{
    return WriteFullUntil(fd, data, size, &deadline);
}

} // namespace platform
