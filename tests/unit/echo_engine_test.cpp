// The echo engine against the system's real sockets, in a network namespace of each test's own in which only
// loopback is up, so that nothing leaves the machine. Requests go to 127.0.0.1 only.

#include "echo/echo_worker.h"
#include "platform/byte_order.h"
#include "platform/icmp_socket.h"
#include "tests/support/private_network.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace echo;
using namespace testing_support;
using Events = std::vector<std::string>;
using std::chrono::steady_clock;

// Records what the worker thread reports; everything is read and checked on the test's thread.
class RecordingSink final : public EchoSink
{
public:
    // Only the kind is kept and the measured time is dropped, so the expected lists stay the same
    // from run to run. Every kind other than kEchoReply is recorded as "timeout".
    void PostResult(std::unique_ptr<EchoResult> result) override
    {
        Add(result->kind == kEchoReply ? "reply" : "timeout");
    }
    void PostDone() override { Add("done"); }
    // The reason is stored before the event is added, so a test that sees "error" also finds the
    // reason. The inner block releases the mutex first because Add locks it again, and a
    // std::mutex must not be locked twice by one thread.
    void PostError(std::string reason) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_reason = std::move(reason);
        }
        Add("error");
    }

    // The events once PostDone has come, or as they are after limit.
    Events WaitForDone(std::chrono::milliseconds limit = 30s)
    {
        std::unique_lock lock(m_mutex);
        // The predicate is tested before the first wait, so a "done" that has already arrived
        // returns at once. Running out of time is not signalled: the caller gets the events so far
        // and its comparison shows what is missing.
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
        // Every event wakes the waiter, but its predicate lets it go on only when the newest event
        // is "done".
        std::lock_guard lock(m_mutex);
        m_events.push_back(event);
        m_changed.notify_all();
    }

    // Guards m_events and m_reason, which the worker's thread writes while the test's thread reads
    // them. Readers are given copies, so nothing refers to the members once the lock is released.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Events m_events;
    std::string m_reason;
};

constexpr const char* kLoopback = "127.0.0.1";

enum class SocketKind { Datagram, Raw };

const char* Name(SocketKind kind)
{
    return kind == SocketKind::Datagram ? "Datagram" : "Raw";
}

// GoogleTest finds this overload by the argument's type, so a failed comparison shows the kind's
// name and not a bare value.
void PrintTo(SocketKind kind, std::ostream* out)
{
    *out << Name(kind);
}

// The kind of socket the engine gets here and now; nothing when it gets none.
std::optional<SocketKind> KindOpened()
{
    // Needed for the call only; the text is dropped, because callers here ask just for the kind.
    std::string reason;
    const platform::IcmpSocket socket = platform::OpenIcmpSocket(&reason);
    if (socket.fd < 0)
        return std::nullopt;
    // The socket was opened only to learn its kind, so the descriptor is closed here and not
    // leaked with each probe.
    close(socket.fd);
    return socket.datagram ? SocketKind::Datagram : SocketKind::Raw;
}

class EchoEngineTest : public ::testing::Test
{
protected:
    // The namespace comes first: a socket belongs to the network namespace it is created in, so a
    // sniffer made earlier would watch the wrong loopback. A non-empty answer tells why the
    // namespace cannot be had, and the test is then skipped, not failed.
    void SetUp() override
    {
        const std::string why = EnterPrivateNetwork();
        if (!why.empty())
            GTEST_SKIP() << why;
        sniffer = std::make_unique<RequestSniffer>();
        ASSERT_TRUE(sniffer->Open()) << std::strerror(errno);
    }

    // Some tests give up the raw socket capability. It is taken back here, which also happens when
    // a test ended early on a failed assertion, so that the next test starts with it.
    void TearDown() override { SetNetRaw(true); }

    // A fresh namespace allows no group; this allows the process's own. (Inside a user namespace of the
    // test's own only that group can be named, so a test never needs to take the permission back.)
    static void AllowDatagramSockets()
    {
        // The setting holds a lowest and a highest group. Writing the same one twice, as in "1000
        // 1000", makes a range of exactly one group.
        const std::string group = std::to_string(getegid());
        ASSERT_TRUE(WriteSysctl("net/ipv4/ping_group_range", group + " " + group));
    }
    // The kernel then leaves echo requests unanswered. They still cross loopback, so the sniffer
    // can count them while the worker waits in vain.
    static void IgnoreEchoRequests() { ASSERT_TRUE(WriteSysctl("net/ipv4/icmp_echo_ignore_all", "1")); }

    std::unique_ptr<RequestSniffer> sniffer; // made inside the namespace
};

class EchoEngineKindTest : public EchoEngineTest, public ::testing::WithParamInterface<SocketKind>
{
protected:
    void SetUp() override
    {
        EchoEngineTest::SetUp();
        // A skip or failed assertion in the base's SetUp returns from that function only, so it
        // has to be looked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (GetParam() == SocketKind::Datagram)
            AllowDatagramSockets();
        // Raw needs no preparation: a fresh namespace refuses datagram sockets, which leaves raw
        // ones. The check keeps a test from passing on the other kind than its name says.
        ASSERT_EQ(KindOpened(), GetParam());
    }
};

TEST_P(EchoEngineKindTest, LoopbackAnswersEveryPacketOfEverySize)
{
    // One worker runs all three series in turn, so this also covers starting again after "done".
    // Each series has its own sink, so no events carry over.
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
    // Waiting for a fourth request gives a surplus one 100 ms to show up; the count has to stay at
    // three.
    EXPECT_EQ(sniffer->WaitForRequests(4, 100ms), 3);
}

// The packet a stop cuts short was neither answered nor lost: it is reported neither way.
TEST_P(EchoEngineKindTest, StopDuringTheSecondPacketCountsItNowhereAndSendsNoMore)
{
    IgnoreEchoRequests();
    CEchoWorker worker;
    RecordingSink sink;
    worker.Start(32, 5, kLoopback, &sink);
    // The second request goes out only after the first packet's wait has ended, so seeing it
    // places the stop inside the second packet's wait.
    ASSERT_EQ(sniffer->WaitForRequests(2, 10s), 2);
    worker.Stop();
    EXPECT_EQ(sink.WaitForDone(), (Events{"timeout", "done"}));
    EXPECT_EQ(sniffer->WaitForRequests(3, 500ms), 2);
}

TEST_P(EchoEngineKindTest, StopEndsTheWaitAtOnce)
{
    IgnoreEchoRequests();
    // With a wait of 60 s and a limit of 10 s below, "done" can arrive in time only if Stop
    // interrupts the wait.
    CEchoWorker worker(60s);
    RecordingSink sink;
    worker.Start(32, 1, kLoopback, &sink);
    ASSERT_EQ(sniffer->WaitForRequests(1, 10s), 1);
    worker.Stop();
    EXPECT_EQ(sink.WaitForDone(10s), (Events{"done"})) << "the packet's wait lasts a minute";
}

TEST_P(EchoEngineKindTest, OtherDatagramsAreSkippedAndTheWaitGoesOn)
{
    IgnoreEchoRequests();
    // The wait must outlast the 300 ms pause below, or a timeout would be recorded before the true
    // reply is sent.
    CEchoWorker worker(10s);
    RecordingSink sink;
    worker.Start(32, 1, kLoopback, &sink);
    ASSERT_EQ(sniffer->WaitForRequests(1, 10s), 1);
    const std::vector<uint8_t> request = sniffer->LastRequest();
    // As the request went out: on a datagram socket the system has put the socket's identifier in.
    const uint16_t id = platform::GetU16(request.data() + 4);
    const uint16_t seq = platform::GetU16(request.data() + 6);
    // Builds a reply from the captured request: type 0 is an echo reply, and the identifier and
    // sequence sit at offsets 4 and 6.
    const auto reply = [&](uint16_t replyId, uint16_t replySeq) {
        std::vector<uint8_t> message = request;
        message[0] = 0;
        platform::PutU16(message.data() + 4, replyId);
        platform::PutU16(message.data() + 6, replySeq);
        return message;
    };
    // Each of these three differs from the true reply in one respect: sequence, identifier or
    // source address. The casts bring the int results back to 16 bits, so a sequence of 0 would
    // give 65535.
    ASSERT_TRUE(SendIcmpToLoopback("127.0.0.1", reply(id, static_cast<uint16_t>(seq - 1))));
    ASSERT_TRUE(SendIcmpToLoopback("127.0.0.1", reply(static_cast<uint16_t>(id + 1), seq)));
    ASSERT_TRUE(SendIcmpToLoopback("127.0.0.2", reply(id, seq)));
    EXPECT_EQ(sink.WaitForDone(300ms), Events{}) << "a late reply, another program's, another host's";
    ASSERT_TRUE(SendIcmpToLoopback("127.0.0.1", reply(id, seq)));
    EXPECT_EQ(sink.WaitForDone(), (Events{"reply", "done"}));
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
    // The fresh namespace already refuses datagram sockets, so giving up the capability closes the
    // second way too.
    ASSERT_TRUE(SetNetRaw(false));
    CEchoWorker worker;
    RecordingSink sink;
    worker.Start(32, 3, kLoopback, &sink);
    EXPECT_EQ(sink.WaitForDone(), (Events{"error", "done"}));
    // The reason has to name both ways out, the group setting and the capability.
    EXPECT_NE(sink.Reason().find("net.ipv4.ping_group_range"), std::string::npos) << sink.Reason();
    EXPECT_NE(sink.Reason().find("cap_net_raw"), std::string::npos) << sink.Reason();
}

TEST_F(EchoEngineTest, DestructorDuringALongSeriesReturnsAtOnceAndReportsNoMore)
{
    IgnoreEchoRequests();
    // Declared before the worker so that it outlives it; the worker's thread reports to the sink
    // through a plain pointer.
    RecordingSink sink;
    auto worker = std::make_unique<CEchoWorker>(10s);
    worker->Start(32, 100, kLoopback, &sink);
    ASSERT_EQ(sniffer->WaitForRequests(1, 10s), 1);
    const auto before = steady_clock::now();
    // Resetting the pointer runs the destructor in the middle of the first wait. The series could
    // last 100 times 10 s, that is 1000 s.
    worker.reset();
    EXPECT_LT(steady_clock::now() - before, 2s) << "the series would have taken over 16 minutes";
    const Events events = sink.Recorded();
    EXPECT_EQ(std::count(events.begin(), events.end(), "done"), 0) << "a worker going away reports no end";
}

TEST_F(EchoEngineTest, SocketKindFollowsWhatTheSystemAllows)
{
    struct Row
    {
        bool datagramAllowed; // rows without it first: it is not taken back
        bool netRaw;
        std::optional<SocketKind> expected;
    };
    // When both kinds are possible the datagram socket is preferred, as the third row shows; raw
    // is used only where datagram is refused.
    const Row rows[] = {
        {false, true, SocketKind::Raw},
        {false, false, std::nullopt},
        {true, true, SocketKind::Datagram},
        {true, false, SocketKind::Datagram},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "datagram allowed " << row.datagramAllowed << ", cap_net_raw " << row.netRaw);
        if (row.datagramAllowed)
            AllowDatagramSockets();
        // Set in both directions for every row, since the row before may have given the capability
        // up.
        ASSERT_TRUE(SetNetRaw(row.netRaw));
        EXPECT_EQ(KindOpened(), row.expected);
    }
}

} // namespace
