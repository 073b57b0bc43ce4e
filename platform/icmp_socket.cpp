#include "platform/icmp_socket.h"

#include <linux/icmp.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

std::string ErrorText(int error)
{
    return std::system_category().message(error);
}

// A ping socket gets its identifier when it is bound; binding at once lets the caller know it before the
// first request, so that replies can be matched from the first one on.
bool BindDatagram(int fd, uint16_t* identifier)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return false;
    // The system writes the port into the identifier field as it is stored, in network byte order.
    uint8_t bytes[2];
    std::memcpy(bytes, &address.sin_port, sizeof bytes);
    *identifier = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

// Without the filter a raw socket receives every ICMP message of the host, our own requests included.
void KeepRepliesAndErrors(int fd)
{
    icmp_filter filter{};
    filter.data = ~((1U << ICMP_ECHOREPLY) | (1U << ICMP_DEST_UNREACH) | (1U << ICMP_SOURCE_QUENCH) |
                    (1U << ICMP_REDIRECT) | (1U << ICMP_TIME_EXCEEDED) | (1U << ICMP_PARAMETERPROB));
    // Should the system refuse it, the replies are still validated one by one.
    (void)setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
}

} // namespace

IcmpSocket OpenIcmpSocket(std::string* reason)
{
    IcmpSocket result;
    result.fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    int datagramError = errno;
    if (result.fd >= 0) {
        if (BindDatagram(result.fd, &result.identifier)) {
            result.datagram = true;
            return result;
        }
        datagramError = errno;
        close(result.fd);
    }
    result.fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (result.fd >= 0) {
        KeepRepliesAndErrors(result.fd);
        return result;
    }
    const int rawError = errno;
    if (reason)
        *reason = "No ICMP socket could be opened, so no echo request can be sent. Allow ICMP datagram "
                  "sockets for one of this user's groups with the sysctl net.ipv4.ping_group_range, or give "
                  "the program the cap_net_raw capability (setcap cap_net_raw+ep). Datagram socket: " +
                  ErrorText(datagramError) + "; raw socket: " + ErrorText(rawError) + ".";
    return result;
}

std::optional<uint32_t> ResolveIPv4(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_RAW;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return std::nullopt;
    const uint32_t address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
}

WakeEvent::WakeEvent() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent()
{
    if (m_fd >= 0)
        close(m_fd);
}

void WakeEvent::Signal()
{
    const uint64_t one = 1;
    if (m_fd >= 0)
        (void)write(m_fd, &one, sizeof one);
}

void WakeEvent::Drain()
{
    uint64_t count = 0;
    if (m_fd >= 0)
        (void)read(m_fd, &count, sizeof count);
}

WaitResult WaitReadable(int fd, const WakeEvent* wake, std::chrono::steady_clock::time_point deadline)
{
    using namespace std::chrono;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake ? wake->Fd() : -1, POLLIN, 0}};
    for (;;) {
        // Rounded up: a wait that ended a little before its deadline would only come back for the rest.
        const auto left = ceil<milliseconds>(deadline - steady_clock::now()).count();
        const int timeout = static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
        const int ready = poll(fds, 2, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return WaitResult::Failed;
        if (fds[0].revents & POLLNVAL) {
            errno = EBADF;
            return WaitResult::Failed;
        }
        // An error condition counts as readable too: the read that follows reports it.
        if (fds[0].revents != 0)
            return WaitResult::Readable;
        if (fds[1].revents != 0)
            return WaitResult::Woken;
        if (ready == 0)
            return WaitResult::TimedOut;
    }
}

} // namespace platform
