// k9172nm and NetworkManager coming and going: NetworkManager ending, killed, restarted and stopped; no
// Wi-Fi device; the choice of interface; a device socket that another driver already serves.

#include "driver/decoders.h"
#include "driver/driver_commands.h"
#include "driver/status_logic.h"
#include "platform/device_enum.h"
#include "tests/nm/nm_fixture.h"

#include <QDBusMessage>

#include <algorithm>
#include <csignal>
#include <functional>

namespace {

using namespace driver;
using namespace testing_support;

// One instance key in the enumeration is enough. This looks at the registration of the device,
// while AdapterPresent looks at the socket, so the tests wait for the two separately.
bool Registered()
{
    return !platform::GetPresentDevices().instanceKeys.empty();
}

using NmPresenceTest = NmFixture;

TEST_F(NmPresenceTest, WhileNetworkManagerIsGoneThereIsNoAdapterUntilItReturns)
{
    const struct
    {
        const char* what;
        std::function<void()> end;
    } rows[] = {{"ended", [&] { nm.stopMock(); }}, {"killed", [&] { nm.killMock(); }}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_TRUE(Registered());
        // Each round starts with the adapter open, by SetUp in the first and by ReopenAdapter in
        // the second, and gives its handle up before NetworkManager goes away.
        driver::CloseAdapter();
        row.end();
        EXPECT_TRUE(WaitUntil([] { return !AdapterPresent(); })) << "no adapter while NetworkManager is gone";
        EXPECT_TRUE(WaitUntil([] { return !Registered(); }))
            << "the device is not present in the machine hive";
        EXPECT_TRUE(k9172nm->running());

        ASSERT_TRUE(nm.startMock());
        EXPECT_TRUE(k9172nm->waitForAdapter()) << "the adapter returns with NetworkManager";
        EXPECT_TRUE(Registered());
        ASSERT_TRUE(driver::ReopenAdapter());
        // The socket may serve a handle before the connection is known again, so the state is
        // waited for. The SSID is read only after that, once there is a link to name.
        EXPECT_TRUE(Becomes(CMD_CONNECTION_STATE, kConnected));
        const auto ssid = Ask(CMD_SSID);
        ASSERT_TRUE(ssid);
        EXPECT_EQ(SsidText(*ssid), "Orchard");
    }
}

TEST_F(NmPresenceTest, AnUnpluggedAdapterIsNoAdapterUntilItIsBack)
{
    driver::CloseAdapter();
    const auto removed = nm.control("RemoveWiFiDevice", {nm::kDevice});
    ASSERT_EQ(removed.type(), QDBusMessage::ReplyMessage) << removed.errorMessage().toStdString();
    EXPECT_TRUE(WaitUntil([] { return !AdapterPresent(); })) << "no adapter while the device is gone";
    EXPECT_TRUE(WaitUntil([] { return !Registered(); }));
    EXPECT_TRUE(k9172nm->running());

    // The device comes back in the disconnected state, which is why the connection state expected
    // below is 0 and not kConnected.
    const auto added = nm.control("AddWiFiDevice", {"wlan0", "wlan0", int(nm::kDisconnected)});
    ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
    EXPECT_TRUE(k9172nm->waitForAdapter()) << "the adapter returns with the device";
    ASSERT_TRUE(driver::ReopenAdapter());
    EXPECT_TRUE(Becomes(CMD_CONNECTION_STATE, 0));
    const auto mac = Ask(CMD_MAC_ADDRESS);
    ASSERT_TRUE(mac);
    // This address differs from the 02:91:72:0A:00:01 that the stock device reports in the query
    // tests, so an answer kept from before the removal would not pass.
    EXPECT_EQ(MacText(mac->data()), "11:22:33:44:55:66") << "the device as it came back";
}

TEST_F(NmPresenceTest, AStoppedNetworkManagerNeverDelaysAReply)
{
    // From here NetworkManager answers nothing, so the replies below have to come from what
    // k9172nm already holds, and the set commands have to return without waiting for their D-Bus
    // calls.
    nm.pauseMock();
    // Each exchange has the utility's own short time-out: an answer at all is an answer in time.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(AskU16(CMD_CONNECTION_STATE), kConnected);
        EXPECT_TRUE(Ask(CMD_SSID));
        EXPECT_TRUE(Ask(CMD_LINK_QUALITY));
        DriverCommandBlock block;
        block.setCode(CMD_SCAN);
        EXPECT_TRUE(Exchange(IOCTL_SET, block));
        EXPECT_TRUE(Ask(CMD_SCAN_RESULTS));
        EXPECT_TRUE(SetU16(block, CMD_RADIO, 1));
        block.setCode(CMD_APPLY);
        // The outcome of the apply is left open. What counts is that the radio query after it is
        // still answered.
        Exchange(IOCTL_SET, block);
        EXPECT_TRUE(Ask(CMD_RADIO_STATE, 2));
    }
    nm.resumeMock();
    // Three scans were asked for during the pause, but one recorded call is enough: the test does
    // not fix how many of them are passed on.
    EXPECT_TRUE(WaitUntil([&] { return !nm.calls(nm::kDevice, "RequestScan").empty(); }))
        << "the calls made while it was stopped arrive";
    EXPECT_EQ(AskU16(CMD_CONNECTION_STATE), kConnected);
}

TEST_F(NmPresenceTest, TheInterfaceOptionChoosesTheDevice)
{
    const auto added = nm.control("AddWiFiDevice", {"wlan1", "wlan1", int(nm::kDisconnected)});
    ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
    driver::CloseAdapter();
    // The first process has to be gone before the second starts, because a k9172nm that finds the
    // socket served refuses to run. Code 0 shows that SIGTERM ended it in the orderly way.
    ASSERT_EQ(k9172nm->stop(), 0);

    NmDriverProcess second({"--interface", "wlan1"});
    ASSERT_TRUE(second.waitForAdapter()) << second.output();
    ASSERT_TRUE(driver::ReopenAdapter());
    const auto mac = Ask(CMD_MAC_ADDRESS);
    ASSERT_TRUE(mac);
    EXPECT_EQ(MacText(mac->data()), "11:22:33:44:55:66") << "the stock Wi-Fi device's address";
    EXPECT_EQ(AskU16(CMD_CONNECTION_STATE), 0);
    driver::CloseAdapter();
    // TearDown expects a process it still owns to be running. This one was stopped on purpose, so
    // the pointer is cleared and that check is skipped.
    k9172nm.reset();
}

TEST_F(NmPresenceTest, AnotherDriverOnTheSocketIsRefusedBothWays)
{
    driver::CloseAdapter();
    // Nm returns when the command has ended, so the exit code and the text are complete here. The
    // fixture's k9172nm holds the socket all the while.
    const CommandResult second = Nm({"run"});
    EXPECT_NE(second.exitCode, 0);
    EXPECT_FALSE((second.out + second.err).empty()) << "it says why";

    const CommandResult sim = Sim({"run", "--world", DemoWorldPath()});
    EXPECT_NE(sim.exitCode, 0);
    EXPECT_FALSE((sim.out + sim.err).empty()) << "it says why";
    EXPECT_TRUE(AdapterPresent()) << "the running k9172nm keeps serving";
}

TEST(NmChoiceTest, AbsentAtStartItWaitsSaysSoOnceAndServesWhatComesLater)
{
    // Each row lacks one thing at the start and supplies it later: the first brings NetworkManager
    // back, the other two add a device. The text in said is the part of the output that names what
    // is missing.
    const struct
    {
        const char* what;
        std::string world;
        std::vector<std::string> args;
        bool networkManagerLater;
        std::vector<QVariant> deviceLater; // AddWiFiDevice's arguments, when a device comes later
        const char* said;
    } rows[] = {
        {"no NetworkManager yet", "", {}, true, {}, "NetworkManager is not running"},
        {"no Wi-Fi device yet",
         R"({"wifi": false})",
         {},
         false,
         {"wlan0", "wlan0", int(nm::kDisconnected)},
         "manages no Wi-Fi device"},
        {"no such interface yet",
         "",
         {"--interface", "wlan9"},
         false,
         {"wlan9", "wlan9", int(nm::kDisconnected)},
         "no Wi-Fi device named wlan9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The order of these objects matters. They are destroyed in reverse, so k9172nm is stopped
        // before its bus and its runtime folder go away, and the next row starts afresh.
        TempRuntime runtime;
        NmStandIn nm(row.world);
        ASSERT_TRUE(nm.ok());
        if (row.networkManagerLater)
            nm.stopMock();
        NmDriverProcess k9172nm(row.args);
        // Waiting for the message first gives the next check its meaning: k9172nm has looked and
        // found nothing, and is not merely still starting.
        EXPECT_TRUE(WaitUntil([&] { return k9172nm.output().find(row.said) != std::string::npos; }))
            << k9172nm.output();
        EXPECT_FALSE(AdapterPresent());
        EXPECT_TRUE(k9172nm.running()) << "it waits";

        if (row.networkManagerLater) {
            ASSERT_TRUE(nm.startMock());
        }
        if (!row.deviceLater.empty()) {
            const auto added = nm.control("AddWiFiDevice", {row.deviceLater.begin(), row.deviceLater.end()});
            ASSERT_EQ(added.type(), QDBusMessage::ReplyMessage) << added.errorMessage().toStdString();
        }
        EXPECT_TRUE(k9172nm.waitForAdapter()) << k9172nm.output();
        // The output is taken after the adapter has appeared, so a message repeated during the
        // wait would be counted too.
        const std::string output = k9172nm.output();
        size_t lines = 0;
        for (size_t at = output.find(row.said); at != std::string::npos; at = output.find(row.said, at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << "said once:\n" << output;
        EXPECT_EQ(k9172nm.stop(), 0);
    }
}

TEST(NmChoiceTest, KeepsTheSimulatorsSocketWhenItServesIt)
{
    TempRuntime runtime;
    NmStandIn nm;
    ASSERT_TRUE(nm.ok());
    // The simulator is started first and is ready before k9172nm tries, so the socket is already
    // taken. Its exit code of 0 at the end shows that the refused attempt did not bring it down.
    SimProcess sim;
    ASSERT_TRUE(sim.ready());
    const CommandResult refused = Nm({"run"});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(AdapterPresent()) << "the simulator still serves";
    EXPECT_EQ(sim.stop(), 0);
}

} // namespace
