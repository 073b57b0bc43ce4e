#pragma once
// ICMP echo sockets for IPv4: the unprivileged datagram kind where the system allows it, else the raw kind;
// a wait on such a socket that another thread can end at once; the destination's address.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct IcmpSocket
{
    int fd = -1;
    // A datagram (ping) socket sends and receives ICMP messages without their IPv4 header, and the system
    // writes the socket's own identifier into every request; a raw socket receives whole IPv4 datagrams.
    bool datagram = false;
    // The identifier the system puts into this datagram socket's requests, as the two bytes at offsets 4
    // and 5 of the message read least significant byte first. Unused for a raw socket.
    uint16_t identifier = 0;
};

// Opens an ICMP socket for echo requests: a datagram socket when this user's group is inside the sysctl
// net.ipv4.ping_group_range, else a raw socket (which needs the cap_net_raw capability) that receives only
// echo replies and error messages. When neither can be opened fd is -1 and *reason tells the user why and
// what to change.
IcmpSocket OpenIcmpSocket(std::string* reason);

// The IPv4 address written in host (dotted-decimal text), in network byte order. Names are not looked up:
// a lookup could hold the caller for the resolver's time-outs, where nothing can end its wait early.
std::optional<uint32_t> ResolveIPv4(const std::string& host);

// An event one thread signals to end another thread's WaitReadable at once. It stays signalled until
// drained. Without a descriptor (the system refused one) signalling does nothing.
class WakeEvent final
{
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    int Fd() const { return m_fd; }
    void Signal();
    void Drain();

private:
    int m_fd;
};

enum class WaitResult {
    Failed = -1,
    TimedOut = 0,
    Readable = 1,
    Woken = 2,
};

// Waits until fd is readable, the wake event is signalled (wake may be null) or the deadline has passed.
// A socket that is readable wins over the wake event. Interrupted waits go on until the same deadline;
// Failed leaves the reason in errno.
WaitResult WaitReadable(int fd, const WakeEvent* wake, std::chrono::steady_clock::time_point deadline);

} // namespace platform
