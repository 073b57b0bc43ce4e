/*
 * Serves the device socket to one client at a time. After listen succeeds, acceptReady greets a
 * new client and stores its descriptor, and clientReady gathers bytes in m_pending until a whole
 * frame is there for the backend to answer in place. Every end of a connection goes through
 * closeClient, which also drops a half-read frame.
 */
#include "driverside/device_server.h"

#include "platform/unix_socket.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace driverside {

bool DeviceSocketServed(const std::string& path)
{
    struct stat st
    {
    };
    // A path that is missing or is no socket counts as not served; lstat does not follow a
    // symbolic link.
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    // A socket file can outlive its process, so only a connection that succeeds proves that a
    // driver is there.
    const int probe = platform::ConnectUnix(path, 500);
    if (probe < 0)
        return false;
    close(probe);
    return true;
}

DeviceServer::~DeviceServer()
{
    closeClient(nullptr);
    if (m_listener >= 0) {
        close(m_listener);
        unlink(m_path.c_str());
    }
}

bool DeviceServer::listen(const std::string& path, std::string* error)
{
    // Must come before ListenUnix, so that a live driver's socket is not taken over.
    if (DeviceSocketServed(path)) {
        *error = "the device socket " + path + " is already served by a running driver (k9172sim or k9172nm)";
        return false;
    }
    m_listener = platform::ListenUnix(path);
    if (m_listener < 0) {
        *error = "cannot listen on " + path;
        return false;
    }
    m_path = path;
    return true;
}

void DeviceServer::acceptReady()
{
    const int fd = platform::AcceptSameUser(m_listener, platform::kDeviceTimeoutMs);
    if (fd < 0)
        return;
    if (m_client >= 0) {
        // The holder may have closed its handle just before this open: its end of stream is queued already.
        char peek = 0;
        // Peeking leaves a waiting request in the queue for clientReady. Only a result of 0, the
        // end of the stream, frees the place.
        if (recv(m_client, &peek, 1, MSG_PEEK | MSG_DONTWAIT) == 0)
            closeClient("close");
    }
    if (!m_backend.present() || m_client >= 0) {
        // Share mode 0: one handle at a time, and none while the adapter is not there.
        m_backend.event("refused");
        close(fd);
        return;
    }
    uint8_t greeting = platform::kDeviceGreeting;
    if (!m_backend.greeting(&greeting) || !platform::WriteFull(fd, &greeting, 1)) {
        close(fd);
        return;
    }
    m_client = fd;
    m_pending.clear();
    m_backend.event("open");
}

void DeviceServer::clientReady()
{
    if (m_client < 0)
        return;
    uint8_t buffer[kFrameSize];
    // Asks for no more than the frame still lacks, so bytes of a following request stay in the
    // socket.
    const ssize_t got = recv(m_client, buffer, kFrameSize - m_pending.size(), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0) {
        closeClient("close");
        return;
    }
    m_pending.insert(m_pending.end(), buffer, buffer + got);
    if (m_pending.size() < kFrameSize)
        return;
    const Reply reply = m_backend.answer(m_pending.data());
    // The reply overwrote the request in m_pending; a backend may send less than a frame, but
    // never more.
    const bool sent = platform::WriteFull(m_client, m_pending.data(), std::min(reply.bytes, kFrameSize));
    m_pending.clear();
    if (!sent || reply.close)
        closeClient("close");
}

void DeviceServer::closeClient(const char* event)
{
    if (m_client < 0)
        return;
    close(m_client);
    // Reset before the event goes out, so the backend already finds the place free.
    m_client = -1;
    m_pending.clear();
    if (event)
        m_backend.event(event);
}

} // namespace driverside
