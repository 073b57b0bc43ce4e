#pragma once
// A network namespace of the test's own with only loopback up, and what the echo tests do in it: steer the
// ICMP sysctls, see the echo requests on the wire and send ICMP messages of their own to 127.0.0.1.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Moves this process into a new network namespace with loopback up; a user namespace of its own comes
// first where the process may not make one otherwise. With ownMounts, a mount namespace of its own too, whose
// mounts the machine never sees. Empty on success, else why not.
std::string EnterPrivateNetwork(bool ownMounts = false);

// Writes a sysctl of the current network namespace, such as "net/ipv4/icmp_echo_ignore_all".
bool WriteSysctl(const std::string& name, const std::string& value);

// Raw ICMP sockets need cap_net_raw in the calling thread's effective set; threads started afterwards
// inherit the set. It stays permitted, so it can be taken back.
bool SetNetRaw(bool on);

// Sends an ICMP message, its checksum filled in, to 127.0.0.1 from the loopback address source.
bool SendIcmpToLoopback(const char* source, std::vector<uint8_t> message);

// Sees every echo request sent inside the namespace, whichever socket sent it.
class RequestSniffer final
{
public:
    RequestSniffer();
    ~RequestSniffer();
    RequestSniffer(const RequestSniffer&) = delete;
    RequestSniffer& operator=(const RequestSniffer&) = delete;

    bool Open() const { return m_fd >= 0; }
    // Reads until count requests have been seen in all or limit has passed; the number seen in all.
    int WaitForRequests(int count, std::chrono::milliseconds limit);
    // The ICMP message of the last request seen, as it went on the wire.
    const std::vector<uint8_t>& LastRequest() const { return m_lastRequest; }

private:
    int m_fd;
    int m_seen = 0;
    std::vector<uint8_t> m_lastRequest;
};

} // namespace testing_support
