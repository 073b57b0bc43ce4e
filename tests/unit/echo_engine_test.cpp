// The echo engine against the system's real sockets, in a network namespace of each test's own in which only
// loopback is up, so that nothing leaves the machine. Requests go to 127.0.0.1 only.

#include "echo/echo_worker.h"
#include "platform/icmp_socket.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace echo;
using Events = std::vector<std::string>;
using std::chrono::steady_clock;

bool WriteFile(const std::string& path, const std::string& text)
{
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
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    if (fd >= 0)
        close(fd);
    return up;
}

// Moves this process into a new network namespace with loopback up; a user namespace of its own comes
// first where the process may not make one otherwise. Empty on success, else why not.
std::string EnterPrivateNetwork()
{
    if (unshare(CLONE_NEWNET) != 0) {
        const int plainError = errno;
        const std::string uid = std::to_string(geteuid());
        const std::string gid = std::to_string(getegid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return "no network namespace can be made here (" + ErrorText(plainError) +
                   "; in a user namespace: " + ErrorText(errno) + ")";
        if (!WriteFile("/proc/self/setgroups", "deny") ||
            !WriteFile("/proc/self/uid_map", "0 " + uid + " 1") ||
            !WriteFile("/proc/self/gid_map", "0 " + gid + " 1"))
            return "the user namespace's ids cannot be mapped: " + ErrorText(errno);
    }
    if (!BringLoopbackUp())
        return "loopback does not come up in the new network namespace: " + ErrorText(errno);
    return {};
}

// Raw ICMP sockets, the engine's and the test's own, need cap_net_raw in the calling thread's effective
// set; threads started afterwards inherit the set.
bool SetNetRaw(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    if (on)
        data[0].effective |= 1U << CAP_NET_RAW;
    else
        data[0].effective &= ~(1U << CAP_NET_RAW);
    return syscall(SYS_capset, &header, data) == 0;
}

// Records what the worker thread reports; everything is read and checked on the test's thread.
class RecordingSink final : public EchoSink
{
public:
    void PostResult(std::unique_ptr<EchoResult> result) override
    {
        Add(result->kind == kEchoReply ? "reply" : "timeout");
    }
    void PostDone() override { Add("done"); }
    void PostError(std::string reason) override
    {
        std::lock_guard lock(m_mutex);
        m_reason = std::move(reason);
        m_events.push_back("error");
        m_changed.notify_all();
    }

    // The events once PostDone has come, or as they are after limit.
    Events WaitForDone(std::chrono::milliseconds limit = 30s)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, limit, [this] { return !m_events.empty() && m_events.back() == "done"; });
        return m_events;
    }
    Events Recorded()
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::string Reason()
    {
        std::lock_guard lock(m_mutex);
        return m_reason;
    }

private:
    void Add(const char* event)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Events m_events;
    std::string m_reason;
};

// Sees every echo request sent inside the namespace, whichever socket sent it.
class RequestSniffer final
{
public:
    RequestSniffer() : m_fd(socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP)) {}
    ~RequestSniffer()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    RequestSniffer(const RequestSniffer&) = delete;
    RequestSniffer& operator=(const RequestSniffer&) = delete;

    bool Open() const { return m_fd >= 0; }

    // Reads until count requests have been seen in all or limit has passed; the number seen in all.
    int WaitForRequests(int count, std::chrono::milliseconds limit)
    {
        const auto deadline = steady_clock::now() + limit;
        uint8_t datagram[70000];
        while (m_seen < count && steady_clock::now() < deadline) {
            pollfd fd{m_fd, POLLIN, 0};
            if (poll(&fd, 1, 10) <= 0)
                continue;
            const ssize_t got = recv(m_fd, datagram, sizeof datagram, 0);
            if (got < 20)
                continue;
            const size_t icmpAt = (datagram[0] & 0x0F) * 4U;
            if (static_cast<size_t>(got) > icmpAt && datagram[icmpAt] == 8)
                ++m_seen;
        }
        return m_seen;
    }

private:
    int m_fd;
    int m_seen = 0;
};

constexpr const char* kLoopback = "127.0.0.1";

class EchoEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string why = EnterPrivateNetwork();
        if (!why.empty())
            GTEST_SKIP() << why;
        sniffer = std::make_unique<RequestSniffer>();
        ASSERT_TRUE(sniffer->Open()) << ErrorText(errno);
    }

    void TearDown() override { SetNetRaw(true); }

    static void AllowDatagramSockets(bool allow)
    {
        ASSERT_TRUE(WriteFile("/proc/sys/net/ipv4/ping_group_range", allow ? "0 2147483647" : "1 0"));
    }
    static void IgnoreEchoRequests()
    {
        ASSERT_TRUE(WriteFile("/proc/sys/net/ipv4/icmp_echo_ignore_all", "1"));
    }

    std::unique_ptr<RequestSniffer> sniffer; // made inside the namespace
};

enum class SocketKind { Datagram, Raw };

const char* Name(SocketKind kind)
{
    return kind == SocketKind::Datagram ? "Datagram" : "Raw";
}

void PrintTo(SocketKind kind, std::ostream* out)
{
    *out << Name(kind);
}

class EchoEngineKindTest : public EchoEngineTest, public ::testing::WithParamInterface<SocketKind>
{
protected:
    void SetUp() override
    {
        EchoEngineTest::SetUp();
        if (!IsSkipped())
            AllowDatagramSockets(GetParam() == SocketKind::Datagram);
    }
};

TEST_P(EchoEngineKindTest, LoopbackAnswersEveryPacketOfEverySize)
{
    CEchoWorker worker;
    for (uint32_t packetSize : {32U, 1500U, kMaxPacketSize}) {
        SCOPED_TRACE(packetSize);
        RecordingSink sink;
        worker.Start(packetSize, 3, kLoopback, &sink);
        EXPECT_EQ(sink.WaitForDone(), (Events{"reply", "reply", "reply", "done"}));
    }
}

TEST_P(EchoEngineKindTest, EveryPacketTimesOutWhenEchoIsIgnored)
{
    IgnoreEchoRequests();
    CEchoWorker worker(100ms);
    RecordingSink sink;
    worker.Start(32, 3, kLoopback, &sink);
    EXPECT_EQ(sink.WaitForDone(), (Events{"timeout", "timeout", "timeout", "done"}));
    EXPECT_EQ(sniffer->WaitForRequests(4, 100ms), 3);
}

TEST_P(EchoEngineKindTest, StopDuringTheSecondPacketReportsItAndSendsNoMore)
{
    IgnoreEchoRequests();
    CEchoWorker worker;
    RecordingSink sink;
    worker.Start(32, 5, kLoopback, &sink);
    ASSERT_EQ(sniffer->WaitForRequests(2, 10s), 2);
    worker.Stop();
    EXPECT_EQ(sink.WaitForDone(), (Events{"timeout", "timeout", "done"}));
    EXPECT_EQ(sniffer->WaitForRequests(3, 500ms), 2);
}

TEST_P(EchoEngineKindTest, StopEndsTheWaitAtOnce)
{
    IgnoreEchoRequests();
    CEchoWorker worker(60s);
    RecordingSink sink;
    worker.Start(32, 1, kLoopback, &sink);
    ASSERT_EQ(sniffer->WaitForRequests(1, 10s), 1);
    worker.Stop();
    EXPECT_EQ(sink.WaitForDone(10s), (Events{"timeout", "done"})) << "the packet's wait lasts a minute";
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, EchoEngineKindTest,
                         ::testing::Values(SocketKind::Datagram, SocketKind::Raw),
                         [](const auto& info) { return std::string(Name(info.param)); });

TEST_F(EchoEngineTest, CountZeroReportsOnlyDone)
{
    CEchoWorker worker;
    RecordingSink sink;
    worker.Start(32, 0, kLoopback, &sink);
    EXPECT_EQ(sink.WaitForDone(), (Events{"done"}));
    EXPECT_EQ(sniffer->WaitForRequests(1, 200ms), 0);
}

TEST_F(EchoEngineTest, HostThatDoesNotResolveTimesOutPerPacket)
{
    CEchoWorker worker;
    for (const char* host : {"", "256.1.1.1", "127.0.0.1.5", "localhost"}) {
        SCOPED_TRACE(host);
        RecordingSink sink;
        worker.Start(32, 2, host, &sink);
        EXPECT_EQ(sink.WaitForDone(), (Events{"timeout", "timeout", "done"}));
    }
    EXPECT_EQ(sniffer->WaitForRequests(1, 200ms), 0);
}

TEST_F(EchoEngineTest, WithoutAnySocketTheSeriesReportsWhyAndEnds)
{
    AllowDatagramSockets(false);
    ASSERT_TRUE(SetNetRaw(false));
    CEchoWorker worker;
    RecordingSink sink;
    worker.Start(32, 3, kLoopback, &sink);
    EXPECT_EQ(sink.WaitForDone(), (Events{"error", "done"}));
    EXPECT_NE(sink.Reason().find("net.ipv4.ping_group_range"), std::string::npos) << sink.Reason();
    EXPECT_NE(sink.Reason().find("cap_net_raw"), std::string::npos) << sink.Reason();
}

TEST_F(EchoEngineTest, DestructorDuringALongSeriesReturnsAtOnceAndReportsNoMore)
{
    IgnoreEchoRequests();
    RecordingSink sink;
    auto worker = std::make_unique<CEchoWorker>(10s);
    worker->Start(32, 100, kLoopback, &sink);
    ASSERT_EQ(sniffer->WaitForRequests(1, 10s), 1);
    const auto before = steady_clock::now();
    worker.reset();
    EXPECT_LT(steady_clock::now() - before, 2s) << "the series would have taken over 16 minutes";
    const Events events = sink.Recorded();
    EXPECT_TRUE(std::find(events.begin(), events.end(), "done") == events.end());
}

TEST_F(EchoEngineTest, SocketKindFollowsWhatTheSystemAllows)
{
    struct Row
    {
        bool datagramAllowed;
        bool netRaw;
        int expected; // 1 datagram, 0 raw, -1 none
    };
    for (const Row& row :
         {Row{true, true, 1}, Row{true, false, 1}, Row{false, true, 0}, Row{false, false, -1}}) {
        SCOPED_TRACE(testing::Message()
                     << "datagram allowed " << row.datagramAllowed << ", cap_net_raw " << row.netRaw);
        AllowDatagramSockets(row.datagramAllowed);
        ASSERT_TRUE(SetNetRaw(row.netRaw));
        std::string reason;
        const platform::IcmpSocket socket = platform::OpenIcmpSocket(&reason);
        EXPECT_EQ(socket.fd < 0 ? -1 : socket.datagram ? 1 : 0, row.expected) << reason;
        EXPECT_EQ(reason.empty(), socket.fd >= 0);
        if (socket.fd >= 0)
            close(socket.fd);
    }
}

} // namespace
