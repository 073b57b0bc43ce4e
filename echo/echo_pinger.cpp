/*
 * Runs echo requests one after the other on a single socket and turns each outcome into a report.
 * Ping opens the socket, resolves the host once and calls PingOnce per packet, which sends, waits
 * and receives until the matching reply, the deadline, a failure or a stop ends it. What counts as
 * a match is kept in m_expected: Ping sets the parts fixed for the series, SendRequest those of
 * the current request. The buffers and m_expected are reused without a lock, so one pinger serves
 * one Ping at a time.
 */
#include "echo/echo_pinger.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace echo {

using std::chrono::steady_clock;

// Only the pointers to wake and cancel are kept, so both must outlive the pinger. With a null
// cancel, Cancelled() is always false.
CEchoPinger::CEchoPinger(std::chrono::milliseconds replyWait, platform::WakeEvent* wake,
                         const std::atomic<bool>* cancel)
    : m_replyWait(replyWait), m_wake(wake), m_cancel(cancel), m_request(kMaxRequestSize),
      m_reply(kReplyBufferSize)
{
}

void CEchoPinger::Ping(uint32_t packetSize, uint32_t count, const std::string& host, EchoSink* sink)
{
    // The clamp keeps the request within m_request, which is sized for kMaxPacketSize.
    m_packetSize = std::min(packetSize, kMaxPacketSize);
    m_sink = sink;
    std::string reason;
    const platform::IcmpSocket socket = platform::OpenIcmpSocket(&reason);
    if (socket.fd < 0) {
        ReportSocketError("socket()");
        m_sink->PostError(reason);
        return;
    }
    const std::optional<uint32_t> address = platform::ResolveIPv4(host);
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    // The 0 for an unresolved host is only a filler: the loop below sends nothing without an
    // address.
    destination.sin_addr.s_addr = address.value_or(0);
    m_expected.withIpHeader = !socket.datagram;
    m_expected.source = destination.sin_addr.s_addr;
    for (uint32_t i = 0; i < count && !Cancelled(); ++i) {
        // The page counts every packet it asked for as sent: one it could not address is one lost.
        if (address)
            PingOnce(socket, destination);
        else
            Post(kEchoTimeout, 0);
    }
    if (close(socket.fd) != 0)
        ReportSocketError("close()");
}

void CEchoPinger::PingOnce(const platform::IcmpSocket& socket, const sockaddr_in& destination)
{
    // A failed send still waits: as a rule the wait runs out and the packet counts as lost.
    SendRequest(socket, destination);
    // Fixed once per request, so unrelated datagrams that are skipped cannot prolong the wait.
    // m_sentAt is set before sendto, which makes this valid after a failed send too.
    const auto deadline = m_sentAt + m_replyWait;
    sockaddr_in source{};
    for (;;) {
        switch (WaitForReply(socket, deadline)) {
        case platform::WaitResult::Failed:
            ReportSocketError("poll()");
            return;
        case platform::WaitResult::TimedOut:
            Post(kEchoTimeout, 0);
            return;
        case platform::WaitResult::Woken:
            // Stopped: the packet was neither answered nor lost, and counts nowhere.
            return;
        case platform::WaitResult::Readable:
            break;
        }
        switch (ReceiveReply(socket, &source)) {
        case Received::Reply: {
            const auto roundTrip =
                std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - m_sentAt);
            // The cast drops fractions: 1.7 ms is reported as 1, and 0.9 ms as 0.
            Post(kEchoReply, static_cast<uint32_t>(roundTrip.count()));
            return;
        }
        case Received::Failed:
            Post(kEchoTimeout, 0);
            return;
        case Received::Skipped:
            break;
        }
    }
}

ssize_t CEchoPinger::SendRequest(const platform::IcmpSocket& socket, const sockaddr_in& destination)
{
    const EchoIds ids = TakeEchoIds();
    // On a datagram socket the reply carries the socket's own identifier instead of the one
    // written into the request, so that is the one to expect.
    m_expected.identifier = socket.datagram ? socket.identifier : static_cast<uint16_t>(ids.identifier);
    m_expected.sequence = static_cast<uint16_t>(ids.sequence);
    // The send time travels in the request as a wrapping millisecond count; the round trip itself is
    // measured on this side with the monotonic clock.
    m_sentAt = steady_clock::now();
    const auto sendTimeMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(m_sentAt.time_since_epoch());
    const size_t length =
        BuildEchoRequest(m_request.data(), m_packetSize, ids, static_cast<uint32_t>(sendTimeMs.count()));
    const ssize_t sent = sendto(socket.fd, m_request.data(), length, 0,
                                reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    if (sent < 0)
        ReportSocketError("sendto()");
    return sent;
}

platform::WaitResult CEchoPinger::WaitForReply(const platform::IcmpSocket& socket,
                                               steady_clock::time_point deadline)
{
    for (;;) {
        const platform::WaitResult result = platform::WaitReadable(socket.fd, m_wake, deadline);
        if (result != platform::WaitResult::Woken)
            return result;
        // Drain before reading the flag. A stop sets the flag and then signals, so one that
        // arrives after the drain leaves a fresh wake for the next wait; in the opposite order its
        // wake could be drained unseen and the wait would run to its deadline.
        m_wake->Drain();
        // A wake left over from a stop outside this series ends nothing.
        if (Cancelled())
            return result;
    }
}

CEchoPinger::Received CEchoPinger::ReceiveReply(const platform::IcmpSocket& socket, sockaddr_in* source)
{
    socklen_t size = sizeof *source;
    const ssize_t got =
        recvfrom(socket.fd, m_reply.data(), m_reply.size(), 0, reinterpret_cast<sockaddr*>(source), &size);
    if (got < 0) {
        ReportSocketError("recvfrom()");
        return Received::Failed;
    }
    // A raw ICMP socket also receives messages meant for other programs, so a mismatch is normal
    // and only continues the wait. An empty datagram ends up here as well, as Truncated.
    const ReplyCheck check =
        ValidateEchoReply(m_reply.data(), static_cast<size_t>(got), source->sin_addr.s_addr, m_expected);
    return check == ReplyCheck::Valid ? Received::Reply : Received::Skipped;
}

std::string CEchoPinger::ReportSocketError(const char* call)
{
    // Reads errno, so it has to be called before anything else can change it.
    std::string line = std::string(call) + " - error: " + std::system_category().message(errno);
#ifndef NDEBUG
    std::fprintf(stderr, "%s\n", line.c_str());
#endif
    return line;
}

void CEchoPinger::Post(int32_t kind, uint32_t roundTripMs)
{
    // Each report gets a record of its own, because the sink takes ownership and may use it after
    // this call returns.
    auto result = std::make_unique<EchoResult>();
    result->kind = kind;
    result->roundTripMs = roundTripMs;
    m_sink->PostResult(std::move(result));
}

} // namespace echo
