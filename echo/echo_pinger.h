#pragma once
// Sends echo requests to one IPv4 host, one at a time, and reports each request's outcome to a sink.

#include "echo/echo_packet.h"
#include "echo/echo_sink.h"
#include "platform/icmp_socket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct sockaddr_in;

namespace echo {

constexpr std::chrono::milliseconds kReplyWait{1000};

// Owns no thread; whoever calls Ping (the echo worker) waits through it.
class CEchoPinger final
{
public:
    // The wait for each reply lasts replyWait. Another thread ends a wait early by setting *cancel and then
    // signalling *wake; the request in flight then reports nothing, unless its reply is already there.
    CEchoPinger(std::chrono::milliseconds replyWait, platform::WakeEvent* wake,
                const std::atomic<bool>* cancel);
    CEchoPinger(const CEchoPinger&) = delete;
    CEchoPinger& operator=(const CEchoPinger&) = delete;

    // Sends count requests of packetSize payload bytes to host over one socket and reports each to sink.
    // Host text that is no IPv4 address reports a timeout per request; a socket that cannot be opened
    // reports PostError and nothing per request.
    void Ping(uint32_t packetSize, uint32_t count, const std::string& host, EchoSink* sink);

    enum class Received {
        Reply,   // the reply to the request last sent
        Skipped, // some other datagram: the wait goes on
        Failed,
    };

    // Builds and sends the next request; what sendto returned.
    ssize_t SendRequest(const platform::IcmpSocket& socket, const sockaddr_in& destination);
    platform::WaitResult WaitForReply(const platform::IcmpSocket& socket,
                                      std::chrono::steady_clock::time_point deadline);
    Received ReceiveReply(const platform::IcmpSocket& socket, sockaddr_in* source);
    // The diagnostic line for a failed call, "<call> - error: <errno text>"; debug builds also write it to
    // standard error. It is never shown to the user.
    static std::string ReportSocketError(const char* call);
    static uint16_t InternetChecksum(const uint8_t* data, size_t length)
    {
        return echo::InternetChecksum(data, length);
    }

private:
    void PingOnce(const platform::IcmpSocket& socket, const sockaddr_in& destination);
    void Post(int32_t kind, uint32_t roundTripMs);
    bool Cancelled() const { return m_cancel && m_cancel->load(); }

    uint32_t m_packetSize = 32;
    EchoSink* m_sink = nullptr;
    const std::chrono::milliseconds m_replyWait;
    platform::WakeEvent* m_wake;
    const std::atomic<bool>* m_cancel;
    // Reused for every request and reply; each is as large as the largest datagram.
    std::vector<uint8_t> m_request;
    std::vector<uint8_t> m_reply;
    ExpectedReply m_expected;
    std::chrono::steady_clock::time_point m_sentAt;
};

} // namespace echo
