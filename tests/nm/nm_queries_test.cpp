// What the utility reads from k9172nm through the device socket, from NetworkManager's state: every query
// row of the mapping, the connection states, the survey records, and odd values NetworkManager may report.

#include "driver/decoders.h"
#include "driver/driver_commands.h"
#include "driver/status_logic.h"
#include "driver/survey_network.h"
#include "tests/nm/nm_fixture.h"

#include <QDBusMessage>
#include <QDBusObjectPath>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

using namespace driver;
using namespace testing_support;

// The smallest distance from the strength that any raw sample's percentage reaches: the reply must reach it.
int NearestDistance(int strength)
{
    // The start value lies above any distance between two percentages, so the first sample
    // replaces it. The result is 0 when some raw value gives the strength exactly, and otherwise
    // the rounding error that cannot be avoided.
    int best = 1000;
    for (int raw = 0; raw <= 255; ++raw)
        best = std::min<int>(best, static_cast<int>(std::abs(SignalPercent(raw) - strength)));
    return best;
}

// Accepts any raw sample that comes as close as a byte can, so the test does not depend on which
// of several equally near samples k9172nm picks. Strengths above 100 count as 100.
void ExpectSignalFor(uint8_t raw, int strength)
{
    strength = std::min(strength, 100);
    EXPECT_EQ(std::abs(SignalPercent(raw) - strength), NearestDistance(strength))
        << "raw sample " << int(raw) << " shows " << SignalPercent(raw) << "% for strength " << strength;
}

// The size is passed on because the bytes may hold zeros: the marker compared in the scan test
// begins with one, and a C string would end there.
std::string Bytes(const uint8_t* bytes, size_t size)
{
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

// The world's 32-byte SSID that is not UTF-8 (tests/nm/nm_world.py).
std::string WideSsid()
{
    // The literal gives 7 bytes, since the K is no hex digit and ends the escape before it. The
    // loop adds 0x80 to 0x98, which is 25 more, for 32 in all.
    std::string ssid("\xFF\xFEK9172");
    for (int byte = 0x80; byte < 0x99; ++byte)
        ssid.push_back(static_cast<char>(byte));
    return ssid;
}

using NmQueriesTest = NmFixture;

TEST_F(NmQueriesTest, EveryQueryAnswersFromTheActiveAccessPointAndTheDevice)
{
    // A length of 0 makes Ask use the query without an explicit length; the radio and version rows
    // name theirs. Each check gets a reply that has already been found present.
    const struct
    {
        const char* what;
        uint32_t code;
        uint32_t length;
        std::function<void(const DriverCommandBlock&)> check;
    } rows[] = {
        {"connection state: activated", CMD_CONNECTION_STATE, 0,
         [](const DriverCommandBlock& r) { EXPECT_EQ(r.u16(0), kConnected); }},
        {"SSID: the bytes, unterminated", CMD_SSID, 0,
         [](const DriverCommandBlock& r) {
             // Seven is the number of letters in Orchard, so a terminator counted in the length
             // would fail here.
             EXPECT_EQ(r.length(), 7u);
             EXPECT_EQ(SsidText(r), "Orchard");
         }},
        {"BSSID", CMD_CURRENT_BSSID, 0,
         [](const DriverCommandBlock& r) { EXPECT_EQ(MacText(r.data()), "00:50:18:AA:00:01"); }},
        {"channel of 2412 MHz", CMD_CHANNEL, 0,
         [](const DriverCommandBlock& r) { EXPECT_EQ(r.u16(0) & 0xFF, 1); }},
        {"network type: infrastructure", CMD_NETWORK_TYPE, 0,
         [](const DriverCommandBlock& r) { EXPECT_NE(r.u16(0), 0); }},
        {"rate: 11 Mbit/s", CMD_TX_RATE, 0,
         [](const DriverCommandBlock& r) { EXPECT_EQ(r.u16(0) & 0xFF, 8); }},
        {"signal of strength 80", CMD_LINK_QUALITY, 0,
         [](const DriverCommandBlock& r) {
             ExpectSignalFor(r.data()[4], 80);
             // Byte 0 is brought into 32 to 176 before the percentage is worked out, and byte 4 is
             // the raw signal sample. Only the range of the combined figure is checked, as the
             // signal has its own check above.
             const int shown = LinkQualityPercent(std::clamp<int>(r.data()[0], 32, 176), r.data()[4]);
             EXPECT_GE(shown, 0);
             EXPECT_LE(shown, 100);
         }},
        {"MAC address", CMD_MAC_ADDRESS, 0,
         [](const DriverCommandBlock& r) { EXPECT_EQ(MacText(r.data()), "02:91:72:0A:00:01"); }},
        {"radio on, no hardware switch", CMD_RADIO_STATE, 2,
         [](const DriverCommandBlock& r) {
             EXPECT_NE(r.data()[0], 0);
             EXPECT_EQ(r.data()[1], 0);
         }},
        {"region: FCC/IC by default", CMD_REGION_DOMAIN, 0,
         [](const DriverCommandBlock& r) { EXPECT_EQ(r.u16(0), 1); }},
        {"driver version 6.1.0-13-amd64", CMD_DRIVER_VERSION, 4,
         [](const DriverCommandBlock& r) { EXPECT_EQ(DriverVersionText(r), "6.1.0.13"); }},
        {"firmware version 3.1.4.1", CMD_FIRMWARE_VERSION, 4,
         [](const DriverCommandBlock& r) { EXPECT_EQ(FirmwareVersionText(r), "3.1.4.1"); }},
        {"hardware id: not the K9172A chip", CMD_HARDWARE_ID, 0,
         [](const DriverCommandBlock& r) { EXPECT_FALSE(HardwareIdText(r)); }},
        {"no WEP key error", CMD_WEP_KEY_ERROR, 0,
         [](const DriverCommandBlock& r) { EXPECT_EQ(r.data()[0], 0); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto reply = Ask(row.code, row.length);
        // A missing reply ends the whole test, because the check dereferences it.
        ASSERT_TRUE(reply);
        row.check(*reply);
    }
}

TEST_F(NmQueriesTest, TheCacheFollowsNetworkManagersSignals)
{
    const auto wide = nm::AccessPoint("wide");
    const auto reply =
        nm.control("ActivateAccessPoint",
                   {nm::kDevice, wide, QVariant::fromValue(QDBusObjectPath(nm::kSettings + "/0"))});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // The SSID serves as the sign that the cache has moved to the new access point. The BSSID and
    // the channel are then read once, without a wait of their own.
    ASSERT_TRUE(WaitUntil([] {
        const auto ssid = Ask(CMD_SSID);
        return ssid && SsidText(*ssid) == WideSsid();
    }));
    const auto bssid = Ask(CMD_CURRENT_BSSID);
    ASSERT_TRUE(bssid);
    EXPECT_EQ(MacText(bssid->data()), "00:50:18:AA:00:06");
    // The channel is in the low byte: 5180 MHz is 180 above 5000, and at 5 MHz a channel that
    // gives 36. A failed exchange becomes 0 and does not match.
    EXPECT_EQ(AskU16(CMD_CHANNEL).value_or(0) & 0xFF, 36) << "5180 MHz";

    // NetworkManager's Strength is a D-Bus byte, so the variant has to hold a uchar; a plain 97
    // would travel as a 32-bit integer.
    ASSERT_TRUE(nm.setProperty(wide, nm::kApIface, "Strength", QVariant::fromValue<uchar>(97)));
    EXPECT_TRUE(WaitUntil([] {
        const int raw = AskByte(CMD_LINK_QUALITY, 4);
        // AskByte gives -1 when the exchange fails, which must not be turned into a percentage.
        return raw >= 0 && std::abs(SignalPercent(raw) - 97) <= NearestDistance(97);
    }));
    ASSERT_TRUE(nm.setProperty(nm::kDevice, nm::kWirelessIface, "Bitrate", 2000u));
    EXPECT_TRUE(Becomes(CMD_TX_RATE, 2));
    ASSERT_TRUE(nm.setProperty(nm::kDevice, nm::kWirelessIface, "Mode", 1u));
    EXPECT_TRUE(Becomes(CMD_NETWORK_TYPE, 0)) << "Ad-Hoc";
    ASSERT_TRUE(nm.setProperty(nm::kManager, nm::kManagerIface, "WirelessHardwareEnabled", false));
    // The switch is the second byte of the reply, so the query asks for two bytes and reads offset
    // 1.
    EXPECT_TRUE(WaitUntil([] { return AskByte(CMD_RADIO_STATE, 1, 2) == 1; })) << "the hardware switch";
}

TEST_F(NmQueriesTest, RatesOutsideTheAdaptersFourAreAutomatic)
{
    // The four rates are single bits, 1, 2, 4 and 8, and automatic is all of them together: 1 + 2
    // + 4 + 8 = 15. So 5500 kbit/s gives 4, while 6000, which is none of the four, gives 15, as
    // does an unknown rate of 0.
    const struct
    {
        uint kbits;
        uint16_t rate;
    } rows[] = {{1000, 1}, {2000, 2}, {5500, 4}, {11000, 8}, {54000, 15}, {6000, 15}, {0, 15}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kbits);
        ASSERT_TRUE(nm.setProperty(nm::kDevice, nm::kWirelessIface, "Bitrate", row.kbits));
        // Only the low byte is compared. No row expects 0, so a failed exchange counts as not
        // there yet and the wait goes on.
        EXPECT_TRUE(WaitUntil([&] { return (AskU16(CMD_TX_RATE).value_or(0) & 0xFF) == row.rate; }))
            << "got " << AskU16(CMD_TX_RATE).value_or(0);
    }
}

TEST_F(NmQueriesTest, DeviceStatesBecomeConnectionStates)
{
    // The four failed rows share one device state and differ only in the reason, so the reply has
    // to depend on both: reason 53 gives 3 and reason 1 gives 2. The other rows pass reason 0.
    const struct
    {
        uint state;
        uint reason;
        uint16_t expected;
    } rows[] = {
        {nm::kPrepare, 0, 1},      // join succeeded
        {nm::kConfig, 0, 4},       // authentication succeeded
        {nm::kNeedAuth, 0, 4},     // authentication succeeded
        {nm::kIpConfig, 0, 7},     // the status text stays as it was
        {nm::kIpCheck, 0, 7},      // the status text stays as it was
        {nm::kActivated, 0, 15},   // connected
        {nm::kDisconnected, 0, 0}, // not connected
        {nm::kUnavailable, 0, 0},  // not connected
        {nm::kFailed, 7, 10},      // no secrets: authentication invalid
        {nm::kFailed, 11, 9},      // supplicant time-out: association timeout
        {nm::kFailed, 53, 3},      // SSID not found: join timeout
        {nm::kFailed, 1, 2},       // anything else: join refused
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("device state " + std::to_string(row.state) + " reason " + std::to_string(row.reason));
        ASSERT_TRUE(nm.setDeviceState(row.state, row.reason));
        // 0xFFFF in the message stands for a failed exchange, because 0 is a real answer here.
        EXPECT_TRUE(Becomes(CMD_CONNECTION_STATE, row.expected))
            << "got " << AskU16(CMD_CONNECTION_STATE).value_or(0xFFFF);
    }
}

TEST_F(NmQueriesTest, ScanRequestsAScanAndAnswersEveryAccessPointAsARecord)
{
    // The log is emptied first so that the count of exactly one below belongs to this scan and not
    // to a request made earlier.
    nm.clearCalls(nm::kDevice);
    DriverCommandBlock block;
    block.setCode(CMD_SCAN);
    ASSERT_TRUE(Exchange(IOCTL_SET, block));
    EXPECT_TRUE(WaitUntil([&] { return nm.calls(nm::kDevice, "RequestScan").size() == 1; }));

    const auto reply = Ask(CMD_SCAN_RESULTS);
    ASSERT_TRUE(reply);
    // The reply begins with a 32-bit count of its records, here the six access points listed
    // below.
    EXPECT_EQ(reply->u32(0), 6u);
    // Keyed by BSSID, so the test does not depend on the order of the records. Two records with
    // the same address would fall into one entry, and a row would then find its own missing.
    std::map<std::string, SurveyNetwork> byBssid;
    for (const auto& network : SurveyNetworks(*reply))
        byBssid[network.bssid] = network;
    const struct
    {
        std::string bssid, ssid, kind, channel, security;
        int strength;
    } rows[] = {
        {"00:50:18:AA:00:01", "Orchard", "AP", "1", "None", 80},
        {"00:50:18:AA:00:02", "Millhouse", "AP", "6", "WEP", 55},
        {"00:50:18:AA:00:03", "Harbour", "AP", "11", "WPA-PSK(TKIP)", 35},
        // RsnFlags with PSK: a WPA2 network, told apart in the record's byte 120.
        {"00:50:18:AA:00:04", "Lighthouse", "AP", "10", "WPA2-PSK", 20},
        {"02:50:18:AA:00:05", "Picnic", "IBSS", "3", "None", 65},
        {"00:50:18:AA:00:06", WideSsid(), "AP", "36", "None", 45},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bssid);
        // This has to come before the lookup, since operator[] on a map would quietly add an empty
        // network for an address that is missing.
        ASSERT_EQ(byBssid.count(row.bssid), 1u);
        const SurveyNetwork& network = byBssid[row.bssid];
        EXPECT_EQ(network.ssid, row.ssid);
        EXPECT_EQ(network.kind, row.kind);
        EXPECT_EQ(network.channel, row.channel);
        EXPECT_EQ(network.security, row.security);
        // atoi stops at the first character that is no digit, so a unit after the number does no
        // harm.
        const int shown = std::atoi(network.signal.c_str());
        EXPECT_EQ(std::abs(shown - row.strength), NearestDistance(row.strength)) << network.signal;
    }
    // The record itself: the 32-byte SSID fills its field with no terminator, the WPA marker sits at +78.
    for (uint32_t i = 0; i < std::min<uint32_t>(reply->u32(0), kMaxSurveyEntries); ++i) {
        // Records follow the 4-byte count without gaps: the third, with i = 2, starts at 4 + 2 *
        // kScanEntrySize. The loop is also capped at kMaxSurveyEntries, whatever the count says.
        const uint8_t* record = reply->data() + 4 + i * kScanEntrySize;
        if (MacText(record) == "00:50:18:AA:00:06") {
            EXPECT_EQ(Bytes(record + 8, 32), WideSsid());
        }
        if (MacText(record) == "00:50:18:AA:00:03") {
            EXPECT_EQ(record[54] & 0x10, 0x10);
            // The explicit 4 is needed because the literal starts with a zero byte and would
            // otherwise make an empty string.
            EXPECT_EQ(Bytes(record + 78, 4), std::string("\x00\x50\xF2\x02", 4));
        }
    }
}

TEST_F(NmQueriesTest, OddValuesGiveSaneRepliesAndNoCrash)
{
    const auto orchard = nm::AccessPoint("orchard");
    const QByteArray longSsid(40, 'L');
    // The rows run in order against one NetworkManager and nothing is undone between them, so each
    // also sees the odd values of those before it. A row added in the middle can change what later
    // ones find.
    const struct
    {
        const char* what;
        std::function<bool()> change;
        std::function<void()> check;
    } rows[] = {
        {"strength above 100",
         [&] { return nm.setProperty(orchard, nm::kApIface, "Strength", QVariant::fromValue<uchar>(180)); },
         [] {
             // A strength of 180 has to be shown as exactly 100%, not merely near it.
             EXPECT_TRUE(WaitUntil([] {
                 const int raw = AskByte(CMD_LINK_QUALITY, 4);
                 return raw >= 0 && SignalPercent(raw) == 100;
             }));
         }},
        {"unknown frequency", [&] { return nm.setProperty(orchard, nm::kApIface, "Frequency", 3000u); },
         [] {
             EXPECT_TRUE(WaitUntil([] {
                 const auto channel = AskU16(CMD_CHANNEL);
                 // No answer and an answer with a low byte of 0 both count as having no channel.
                 return !channel || (*channel & 0xFF) == 0;
             })) << "no channel for 3000 MHz";
         }},
        {"SSID longer than 32 bytes", [&] { return nm.setProperty(orchard, nm::kApIface, "Ssid", longSsid); },
         [] {
             EXPECT_TRUE(WaitUntil([] {
                 const auto reply = Ask(CMD_SSID);
                 // The SSID set is 40 bytes long, so the last 8 are cut off and the first 32
                 // remain.
                 return reply && reply->length() == 32 && SsidText(*reply) == std::string(32, 'L');
             }));
         }},
        {"an access point without properties",
         [&] {
             QVariantMap properties{{"HwAddress", QStringLiteral("00:50:18:AA:00:99")}};
             return nm.control("AddAccessPointProps", {nm::kDevice, "bare", properties}).type() ==
                    QDBusMessage::ReplyMessage;
         },
         [] {
             EXPECT_TRUE(WaitUntil([] {
                 const auto reply = Ask(CMD_SCAN_RESULTS);
                 // The six access points of the stock world and this one make seven, so one with
                 // nothing but an address is still listed.
                 return reply && reply->u32(0) == 7;
             }));
             const auto results = Ask(CMD_SCAN_RESULTS);
             ASSERT_TRUE(results);
             for (const auto& network : SurveyNetworks(*results))
                 EXPECT_LE(network.ssid.size(), 32u);
         }},
        {"an access point with a value of the wrong type",
         [&] {
             // The address is a number and the other three are strings. Only an answer to the scan
             // query is asked for, so the test leaves open whether such an access point is listed.
             QVariantMap properties{{"HwAddress", 7u},
                                    {"Ssid", QStringLiteral("text, not bytes")},
                                    {"Strength", QStringLiteral("high")},
                                    {"Frequency", QStringLiteral("2412")}};
             return nm.control("AddAccessPointProps", {nm::kDevice, "wrong", properties}).type() ==
                    QDBusMessage::ReplyMessage;
         },
         [] { EXPECT_TRUE(Ask(CMD_SCAN_RESULTS)); }},
        {"a scan request that fails",
         [&] {
             return nm.control("FailMethod", {nm::kDevice, nm::kWirelessIface, "RequestScan",
                                              "org.freedesktop.NetworkManager.Device.NotAllowed"})
                        .type() == QDBusMessage::ReplyMessage;
         },
         [&] {
             DriverCommandBlock block;
             block.setCode(CMD_SCAN);
             // The result is not looked at, because the refusal is expected to show in the output
             // of k9172nm.
             Exchange(IOCTL_SET, block);
             EXPECT_TRUE(WaitUntil([&] {
                 return k9172nm->output().find("org.freedesktop.NetworkManager.Device.NotAllowed") !=
                        std::string::npos;
             })) << "told on standard error";
             EXPECT_EQ(NmStatus()["last_error"].get<std::string>().find("RequestScan"), std::string::npos)
                 << "a refused scan is no failure of the utility's: the last error stays a real one";
             EXPECT_TRUE(Ask(CMD_SCAN_RESULTS));
         }},
        {"properties that cannot be read",
         [&] {
             // The refusal is set up before the strength changes, so a read of all properties set
             // off by that change would already fail. The && makes the row stop if the refusal
             // could not be arranged.
             return nm.control("FailMethod", {orchard, nm::kPropertiesIface, "GetAll",
                                              "org.freedesktop.DBus.Error.AccessDenied"})
                            .type() == QDBusMessage::ReplyMessage &&
                    nm.setProperty(orchard, nm::kApIface, "Strength", QVariant::fromValue<uchar>(40));
         },
         [] { EXPECT_TRUE(Ask(CMD_LINK_QUALITY)); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(row.change());
        row.check();
        // A failed assertion inside a check leaves only that lambda, so these two lines still run
        // after it. None of the rows touches the device state, which is why it must still read
        // connected.
        ASSERT_TRUE(k9172nm->running()) << k9172nm->output();
        EXPECT_EQ(AskU16(CMD_CONNECTION_STATE), kConnected);
    }
}

// Runs the fixture with another command line. SetUp calls driverArguments after the object is
// fully built, so this override is the one it gets.
class NmRegionTest : public NmFixture
{
protected:
    std::vector<std::string> driverArguments() const override { return {"--region", "2"}; }
};

TEST_F(NmRegionTest, TheRegionOptionIsTheRegulatoryDomain)
{
    // Without the option the query test reads 1 here, so a 2 can only come from the argument.
    EXPECT_EQ(AskU16(CMD_REGION_DOMAIN), 2);
}

} // namespace
