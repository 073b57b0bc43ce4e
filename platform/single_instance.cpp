/*
 * Keeps one primary instance per name and carries short requests to it from later starts. The lock
 * file and the socket share a base path in the runtime folder. A later start connects, writes one
 * line and waits for "ok"; the primary accepts the peer, parses the line, runs the handler and
 * only then answers.
 */
#include "platform/single_instance.h"

#include "platform/paths.h"
#include "platform/unix_socket.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr size_t kMaxRequest = 16;
constexpr const char* kShow = "show\n";
constexpr const char* kClose = "close\n";
constexpr const char* kOk = "ok\n";

std::string BasePath(const std::string& name)
{
    std::string safe = name;
    // A slash would otherwise make the name point into another folder.
    for (char& c : safe) {
        if (c == '/')
            c = '_';
    }
    return RuntimeDir() + "/" + safe;
}

} // namespace

std::optional<InstanceLock> InstanceLock::Acquire(const std::string& name, std::string* error)
{
    const std::string path = BasePath(name) + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = "cannot open " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    // Does not wait: a lock held elsewhere returns nothing at once and leaves error untouched,
    // which tells this case from a failed open.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return InstanceLock(fd);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : m_fd(other.m_fd)
{
    // Without this the moved-from object would close the descriptor and drop the lock.
    other.m_fd = -1;
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

InstanceServer::~InstanceServer()
{
    close();
}

bool InstanceServer::listen(const std::string& name)
{
    // Must come before m_path changes, since close() unlinks the old path.
    close();
    m_path = BasePath(name) + ".sock";
    m_fd = ListenUnix(m_path);
    return m_fd >= 0;
}

void InstanceServer::close()
{
    // The path is unlinked only while this object has a listening socket, so a failed listen()
    // removes nothing later.
    if (m_fd < 0)
        return;
    ::close(m_fd);
    unlink(m_path.c_str());
    m_fd = -1;
}

void InstanceServer::serve(const std::function<void(InstanceRequest)>& handler)
{
    const int peer = AcceptSameUser(m_fd, kInstanceServeMs);
    if (peer < 0)
        return;
    const Deadline deadline = DeadlineIn(kInstanceServeMs);
    std::string request;
    char c = 0;
    // Read byte by byte to stop at the newline. One deadline covers the whole request, so a slow
    // peer cannot extend it with each byte.
    while (request.size() < kMaxRequest && ReadFull(peer, &c, 1, deadline)) {
        request += c;
        if (c == '\n')
            break;
    }
    if (const auto known = ParseInstanceRequest(request.data(), request.size())) {
        handler(*known);
        WriteFull(peer, kOk, std::strlen(kOk), DeadlineIn(kInstanceServeMs));
    }
    ::close(peer);
}

std::optional<InstanceRequest> ParseInstanceRequest(const char* data, size_t size)
{
    const std::string_view request(data, size);
    if (request == kShow)
        return InstanceRequest::Show;
    if (request == kClose)
        return InstanceRequest::Close;
    return std::nullopt;
}

InstanceAnswer SendToInstance(const std::string& name, InstanceRequest request)
{
    const int fd = ConnectUnix(BasePath(name) + ".sock", kInstanceTimeoutMs);
    if (fd < 0)
        return InstanceAnswer::NoInstance;
    const char* message = request == InstanceRequest::Show ? kShow : kClose;
    // Exactly the three bytes of "ok\n", with no terminator, hence memcmp.
    char answer[3] = {};
    const bool done = WriteFull(fd, message, std::strlen(message)) && ReadFull(fd, answer, sizeof answer) &&
                      std::memcmp(answer, kOk, sizeof answer) == 0;
    ::close(fd);
    return done ? InstanceAnswer::Done : InstanceAnswer::NoAnswer;
}

} // namespace platform
