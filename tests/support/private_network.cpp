/*
 * Moves the test process into a network namespace of its own and sends and watches ICMP messages
 * on its loopback. EnterPrivateNetwork() comes first, since it brings loopback up and later
 * sockets and network sysctls then belong to the new namespace. Sending and sniffing both open raw
 * sockets, which need the capability that SetNetRaw() switches.
 */
#include "tests/support/private_network.h"

#include "echo/echo_packet.h"
#include "platform/byte_order.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testing_support {
namespace {

using std::chrono::steady_clock;

bool WriteFile(const std::string& path, const std::string& text)
{
    // Without O_CREAT only existing files are written, which suits /proc. The text goes out in one
    // write because the id map files take their content only once; a short write counts as
    // failure.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

std::string ErrorText(int error)
{
    return std::strerror(error);
}

bool BringLoopbackUp()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strcpy(request.ifr_name, "lo");
    bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    // The flags just read are kept and IFF_UP is added, so the other flags are not cleared.
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (fd >= 0)
        close(fd);
    return up;
}

sockaddr_in LoopbackAddress(const char* text)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, text, &address.sin_addr);
    return address;
}

} // namespace

std::string EnterPrivateNetwork(bool ownMounts)
{
    const int namespaces = CLONE_NEWNET | (ownMounts ? CLONE_NEWNS : 0);
    // Root gets the namespaces directly. Otherwise a user namespace is made with them, which the
    // kernel refuses in a process with several threads, so call this before starting any.
    if (unshare(namespaces) != 0) {
        const int plainError = errno;
        // The ids are read before entering the user namespace, where they show as the overflow id
        // until they are mapped.
        const std::string uid = std::to_string(geteuid());
        const std::string gid = std::to_string(getegid());
        if (unshare(CLONE_NEWUSER | namespaces) != 0)
            return "no network namespace can be made here (" + ErrorText(plainError) +
                   "; in a user namespace of its own: " + ErrorText(errno) + ")";
        // An unprivileged process may write gid_map only after setgroups is denied. For user 1000
        // the uid map is "0 1000 1": one id, with 0 inside standing for 1000 outside.
        if (!WriteFile("/proc/self/setgroups", "deny") ||
            !WriteFile("/proc/self/uid_map", "0 " + uid + " 1") ||
            !WriteFile("/proc/self/gid_map", "0 " + gid + " 1"))
            return "the user namespace's ids cannot be mapped: " + ErrorText(errno);
    }
    // Without this, mounts made later could spread to the namespace the process came from.
    if (ownMounts && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "the new mount namespace's mounts cannot be made private: " + ErrorText(errno);
    if (!BringLoopbackUp())
        return "loopback does not come up in the new network namespace: " + ErrorText(errno);
    return {};
}

bool WriteSysctl(const std::string& name, const std::string& value)
{
    // The name uses slashes, not dots: "net/ipv4/ip_forward" becomes
    // /proc/sys/net/ipv4/ip_forward.
    return WriteFile("/proc/sys/" + name, value);
}

bool SetNetRaw(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 splits the capabilities into two 32-bit halves, so the kernel expects two
    // elements. CAP_NET_RAW is bit 13, in the first.
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // Only the effective set changes. The permitted set keeps the capability, so it can be
    // switched on again after being switched off.
    if (on)
        data[0].effective |= 1U << CAP_NET_RAW;
    else
        data[0].effective &= ~(1U << CAP_NET_RAW);
    return syscall(SYS_capset, &header, data) == 0;
}

bool SendIcmpToLoopback(const char* source, std::vector<uint8_t> message)
{
    // The checksum covers its own field, which must be zero while it is computed. The message
    // therefore needs at least a full ICMP header; the caller's copy is not changed.
    platform::PutU16(message.data() + 2, 0);
    platform::PutU16(message.data() + 2, echo::InternetChecksum(message.data(), message.size()));
    const int fd = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0)
        return false;
    // A raw socket's bound address is the source of what it sends.
    const sockaddr_in from = LoopbackAddress(source);
    const sockaddr_in to = LoopbackAddress("127.0.0.1");
    const bool sent = bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0 &&
                      sendto(fd, message.data(), message.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                             sizeof to) == static_cast<ssize_t>(message.size());
    close(fd);
    return sent;
}

// The kernel queues messages from here on, so create the sniffer before the requests are sent.
RequestSniffer::RequestSniffer() : m_fd(socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP)) {}

RequestSniffer::~RequestSniffer()
{
    if (m_fd >= 0)
        close(m_fd);
}

int RequestSniffer::WaitForRequests(int count, std::chrono::milliseconds limit)
{
    const auto deadline = steady_clock::now() + limit;
    std::vector<uint8_t> datagram(echo::kReplyBufferSize);
    // m_seen adds up over calls, so count is a total: after 2 seen requests, waiting for one more
    // needs a count of 3.
    while (m_seen < count && steady_clock::now() < deadline) {
        pollfd fd{m_fd, POLLIN, 0};
        if (poll(&fd, 1, 10) <= 0)
            continue;
        const ssize_t got = recv(m_fd, datagram.data(), datagram.size(), 0);
        if (got < static_cast<ssize_t>(echo::kIpHeaderMinSize))
            continue;
        // The low four bits of the first byte give the IP header length in 32-bit words: 0x45
        // gives 5 * 4 = 20, where the ICMP part starts.
        const size_t icmpAt = static_cast<size_t>(datagram[0] & 0x0F) * 4;
        // Type 8 is an echo request. Loopback also carries the replies, which are not counted.
        if (static_cast<size_t>(got) >= icmpAt + echo::kIcmpHeaderSize && datagram[icmpAt] == 8) {
            m_lastRequest.assign(datagram.begin() + static_cast<long>(icmpAt), datagram.begin() + got);
            ++m_seen;
        }
    }
    return m_seen;
}

} // namespace testing_support
