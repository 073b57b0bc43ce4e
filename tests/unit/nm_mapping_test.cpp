// The mapping between NetworkManager's values and the command catalogue, row by row, without D-Bus: the
// snapshot is filled by hand and the commands go through nm::Answer as the device socket hands them over.

#include "driver/command_block.h"
#include "driver/decoders.h"
#include "driver/driver_commands.h"
#include "driver/status_logic.h"
#include "driver/survey_network.h"
#include "nm/mapping/connection_settings.h"
#include "nm/mapping/responder.h"
#include "nm/mapping/value_mapping.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace driver;
using nm::AccessPoint;
using nm::NmSnapshot;

// The access point paths double as keys: a test makes another network the active one by assigning
// its path to activeAccessPoint, and Ap finds an entry by the same string.
const std::string kDevicePath = "/org/freedesktop/NetworkManager/Devices/1";
const std::string kOpenAp = "/org/freedesktop/NetworkManager/AccessPoint/1";
const std::string kWpaAp = "/org/freedesktop/NetworkManager/AccessPoint/2";
const std::string kOddAp = "/org/freedesktop/NetworkManager/AccessPoint/3";

// SSIDs are byte strings, so a char such as '\xff' becomes the byte 0xff. The braces pick the
// vector's range constructor, because string iterators do not convert to bytes.
std::vector<uint8_t> Ssid(const std::string& text)
{
    return {text.begin(), text.end()};
}

// The listed access point's properties, for a test to change.
nm::AccessPoint& Ap(NmSnapshot& s, const std::string& path)
{
    // The first entry with the path wins. The reference points into the snapshot itself, so a
    // test's change is seen by the next command, but it must not be kept across a List call, which
    // may move the entries.
    for (auto& listed : s.device->accessPoints) {
        if (listed.path == path)
            return *listed.properties;
    }
    // ASSERT macros need a function returning void, so a missing path is reported as a non-fatal
    // failure and the test goes on.
    ADD_FAILURE() << "no access point " << path;
    // Static, so that the returned reference stays valid after the return.
    static nm::AccessPoint none;
    return none;
}

// Appends without looking for a duplicate path. The order of the calls is the order of the list,
// which StatusGivesEverySsidInOneForm relies on when it reads entry 0 as Orchard.
void List(NmSnapshot& s, const std::string& path, const nm::AccessPoint& ap)
{
    s.device->accessPoints.push_back({path, ap});
}

// The common starting point of the tests: a device connected to the open network Orchard, with a
// WPA network and an Ad-Hoc WEP cell also in sight. Many expected numbers below come from here, so
// a changed value here has to be followed through the tests. For example 2437 MHz is expected as
// channel 6, and 11000 kbit/s as rate code 8.
NmSnapshot Snapshot()
{
    NmSnapshot s;
    s.present = true;
    s.wirelessEnabled = true;
    // The optional must hold a device before the lines below write through it.
    s.device = nm::WifiDevice{};
    s.device->path = kDevicePath;
    s.device->interface = "wlan0";
    s.device->hwAddress = "00:1B:2C:3D:4E:5F";
    // Differs from hwAddress in the last byte alone, so a test can tell which of the two addresses
    // a reply came from.
    s.device->permHwAddress = "00:1B:2C:3D:4E:00";
    s.device->driverVersion = "6.1.0-13";
    s.device->firmwareVersion = "36.ca7b";
    s.device->state = nm::kDeviceActivated;
    s.device->mode = nm::kModeInfrastructure;
    s.device->bitrate = 11000;
    s.device->activeAccessPoint = kOpenAp;
    // The values are positional: SSID, address, frequency in MHz, mode, flags, WPA flags, RSN
    // flags, strength. The three strengths 70, 90 and 20 are all different and not in list order,
    // so that sorting by strength shows.
    List(s, kOpenAp, {Ssid("Orchard"), "00:50:18:2A:11:01", 2437, nm::kModeInfrastructure, 0, 0, 0, 70});
    List(s, kWpaAp,
         {Ssid("Castle"), "00:50:18:2A:11:02", 5180, nm::kModeInfrastructure, nm::kApPrivacy, 0x188, 0x188,
          90});
    // 32 bytes that are not UTF-8, an Ad-Hoc cell.
    std::vector<uint8_t> odd(32, 0xff);
    // 0xc3 opens a two-byte UTF-8 sequence and 0xff cannot continue one, so the name is invalid
    // from its first character on.
    odd[0] = 0xc3;
    List(s, kOddAp, {odd, "02:50:18:2A:11:03", 2412, nm::kModeAdhoc, nm::kApPrivacy, 0, 0, 20});
    return s;
}

// Plays the device socket's part: it builds a command block, passes it to nm::Answer and leaves
// the reply in the same block. GoogleTest makes a new fixture object for each test, so nothing
// carries over between tests. Within one test, side and actions live on from command to command,
// which lets a test follow a sequence such as collecting settings and then applying them.
class NmMappingTest : public ::testing::Test
{
protected:
    // The reply overwrites the request in block, and the next command replaces it, so a test reads
    // what it needs before sending another. The result is false when the exchange fails.
    bool query(uint32_t code)
    {
        block = DriverCommandBlock{};
        block.setCode(code);
        return nm::Answer(snapshot, side, IOCTL_QUERY, block.bytes.data(), &actions);
    }
    bool setU16(uint32_t code, uint16_t value)
    {
        block = DriverCommandBlock{};
        block.setCode(code);
        block.setLength(2);
        block.setU16(0, value);
        return nm::Answer(snapshot, side, IOCTL_SET, block.bytes.data(), &actions);
    }
    // The length is one more than the number of bytes copied, so "Orchard" goes out with length 8:
    // the byte after the text is counted but not written here. The copy checks no bound, so the
    // bytes must fit the block's data area.
    bool setBytes(uint32_t code, const std::string& bytes)
    {
        block = DriverCommandBlock{};
        block.setCode(code);
        block.setLength(static_cast<uint32_t>(bytes.size() + 1));
        std::memcpy(block.data(), bytes.data(), bytes.size());
        return nm::Answer(snapshot, side, IOCTL_SET, block.bytes.data(), &actions);
    }

    NmSnapshot snapshot = Snapshot();
    nm::DriverSide side;
    // Collects what the commands ask of NetworkManager. Nothing carries the actions out here, so a
    // test changes the snapshot itself when it needs their effect.
    std::vector<nm::Action> actions;
    DriverCommandBlock block;
};

// The reason matters for a failed device, where it picks the code: missing secrets give 10, an
// SSID that was not found gives 3, and a reason without a code of its own, such as 1, gives 2. A
// state that is not known, such as 999, counts as not connected and gives 0.
TEST(NmValueMapping, ConnectionStateFromDeviceStateAndReason)
{
    const struct
    {
        uint32_t state;
        uint32_t reason;
        uint16_t code;
    } rows[] = {
        {nm::kDeviceActivated, 0, 15},
        {nm::kDeviceDisconnected, 0, 0},
        {nm::kDeviceUnavailable, 0, 0},
        {nm::kDeviceUnmanaged, 0, 0},
        {nm::kDeviceDeactivating, 0, 0},
        {nm::kDevicePrepare, 0, 1},
        {nm::kDeviceConfig, 0, 4},
        {nm::kDeviceNeedAuth, 0, 4},
        {nm::kDeviceIpConfig, 0, 7},
        {nm::kDeviceIpCheck, 0, 7},
        {nm::kDeviceFailed, nm::kReasonNoSecrets, 10},
        {nm::kDeviceFailed, nm::kReasonSupplicantConfigFailed, 10},
        {nm::kDeviceFailed, nm::kReasonSupplicantDisconnect, 8},
        {nm::kDeviceFailed, nm::kReasonSupplicantTimeout, 9},
        {nm::kDeviceFailed, nm::kReasonSsidNotFound, 3},
        {nm::kDeviceFailed, nm::kReasonIpConfigUnavailable, 6},
        {nm::kDeviceFailed, 1, 2},
        {999, 0, 0},
    };
    for (const auto& row : rows) {
        // Names the row in a failure message, which would otherwise give the same line number for
        // all of them.
        SCOPED_TRACE(testing::Message() << row.state << "/" << row.reason);
        EXPECT_EQ(nm::ConnectionStateCode(row.state, row.reason), row.code);
    }
}

// In the 2.4 GHz band a channel is (MHz - 2407) / 5, so 2437 gives 6, and in the 5 GHz band it is
// (MHz - 5000) / 5, so 5180 gives 36. Channel 14 at 2484 is off that grid and needs its own case.
// Everything else must give 0: 2413 and 5181 lie between channels, 6115 is on a 5 MHz step but
// beyond the 5 GHz band, and UINT32_MAX catches arithmetic that overflows.
TEST(NmValueMapping, FrequencyToChannel)
{
    const std::pair<uint32_t, uint16_t> rows[] = {
        {2412, 1}, {2437, 6}, {2472, 13}, {2484, 14}, {5180, 36}, {5500, 100},     {5825, 165},
        {0, 0},    {2413, 0}, {2300, 0},  {5181, 0},  {6115, 0},  {UINT32_MAX, 0},
    };
    for (const auto& [frequency, channel] : rows)
        EXPECT_EQ(nm::ChannelFromFrequency(frequency), channel) << frequency;
}

TEST(NmValueMapping, ModeAndBitrate)
{
    // Ad-Hoc is the one mode with type 0. The others, even the unknown mode, count as
    // infrastructure.
    EXPECT_EQ(nm::NetworkTypeFromMode(nm::kModeAdhoc), 0);
    for (uint32_t mode : {nm::kModeInfrastructure, nm::kModeAp, nm::kModeMesh, nm::kModeUnknown})
        EXPECT_EQ(nm::NetworkTypeFromMode(mode), 1) << mode;
    // The four rates 1, 2, 5.5 and 11 Mbit/s have one bit each: 1, 2, 4 and 8. Whatever matches
    // none of them exactly gets 15, the four bits together. That includes 0 and also 5400, which
    // is close to 5500 but is not rounded to it.
    const std::pair<uint32_t, uint16_t> rates[] = {{1000, 1},   {2000, 2},  {5500, 4}, {11000, 8},
                                                   {54000, 15}, {5400, 15}, {0, 15},   {866700, 15}};
    for (const auto& [kbps, code] : rates)
        EXPECT_EQ(nm::RateCode(kbps), code) << kbps;
}

TEST(NmValueMapping, StrengthBecomesTheNearestSampleOfTheSignalTable)
{
    // Tries each strength up to 300 against all 256 raw samples. The chosen sample passes when no
    // other sample shows a percentage closer to the wanted one. Equality would be too strict,
    // because the table has gaps: strength 0 is shown as 10, and that is right since no sample
    // comes nearer.
    for (uint32_t strength = 0; strength <= 300; ++strength) {
        // Signed and wide, because shown - wanted can be negative and would wrap around in
        // unsigned arithmetic.
        const int64_t wanted = std::min<uint32_t>(strength, 100);
        const int64_t shown = SignalPercent(nm::SignalSample(strength));
        // ASSERT ends the test at the first miss, where EXPECT could print a message for each of
        // some 77,000 comparisons.
        for (int raw = 0; raw <= 255; ++raw)
            ASSERT_LE(std::llabs(shown - wanted), std::llabs(SignalPercent(raw) - wanted)) << strength;
    }
    EXPECT_EQ(SignalPercent(nm::SignalSample(95)), 95);
    EXPECT_EQ(SignalPercent(nm::SignalSample(100)), 100);
    EXPECT_EQ(SignalPercent(nm::SignalSample(250)), 100) << "a strength above 100 counts as 100";
    EXPECT_EQ(SignalPercent(nm::SignalSample(0)), 10) << "the table's lowest row";
}

TEST(NmValueMapping, LinkQualitySampleShowsTheNearestPercentage)
{
    // The percentage depends on the quality sample and on the signal sample together, so the
    // signal is held fixed while the loop compares the chosen sample with those from 32 to 176.
    // Strengths above 100, such as 180, are wanted as 100.
    for (uint32_t strength : {0u, 20u, 40u, 51u, 70u, 99u, 100u, 180u}) {
        const uint8_t signal = nm::SignalSample(strength);
        const int shown = LinkQualityPercent(nm::LinkQualitySample(strength, signal), signal);
        const int wanted = static_cast<int>(std::min<uint32_t>(strength, 100));
        for (int sample = 32; sample <= 176; ++sample)
            EXPECT_LE(std::abs(shown - wanted), std::abs(LinkQualityPercent(sample, signal) - wanted))
                << strength;
    }
    EXPECT_EQ(LinkQualityPercent(nm::LinkQualitySample(70, nm::SignalSample(70)), nm::SignalSample(70)), 70);
}

TEST(NmValueMapping, VersionsAsUpToFourNumbers)
{
    // Each run of digits is a number and everything between is a separator, so "6.1.0-13-amd64"
    // fills the four places and the 64 is dropped. In "36.ca7b" the 7 is found between letters.
    // Missing places are 0, and a number too large for 32 bits stops at UINT32_MAX instead of
    // wrapping. The outer parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(nm::VersionNumbers("6.1.0-13-amd64"), (std::array<uint32_t, 4>{6, 1, 0, 13}));
    EXPECT_EQ(nm::VersionNumbers("iwlwifi 36.ca7b"), (std::array<uint32_t, 4>{36, 7, 0, 0}));
    EXPECT_EQ(nm::VersionNumbers(""), (std::array<uint32_t, 4>{}));
    EXPECT_EQ(nm::VersionNumbers("99999999999.1"), (std::array<uint32_t, 4>{UINT32_MAX, 1, 0, 0}));

    // The Version page shows the driver's words in hexadecimal, w3 first: the words hold decimal digits.
    DriverCommandBlock reply;
    // The first number goes into the last word, with its decimal digits as hexadecimal ones: 6
    // becomes 0x0006 in words[3], 12 becomes 0x0012 in words[2] and 1234 becomes 0x1234 in
    // words[0]. Read back in hexadecimal, they look like the original decimal numbers.
    const auto words = nm::DriverVersionWords("6.12.0-1234");
    for (size_t i = 0; i < 4; ++i)
        reply.setU16(static_cast<uint32_t>(2 * i), words[i]);
    EXPECT_EQ(DriverVersionText(reply), "6.12.0.1234");
    // A word has room for four hexadecimal digits, so 123456 is held at 9999 rather than losing
    // its leading digits.
    EXPECT_EQ(nm::DriverVersionWords("123456")[3], 0x9999) << "at most 9999";

    // The firmware version has one byte for a number: 300 stops at 255, where plain truncation
    // would give 44. The missing fourth number is 0.
    const auto bytes = nm::FirmwareVersionBytes("1.300.7");
    std::copy(bytes.begin(), bytes.end(), reply.data());
    EXPECT_EQ(FirmwareVersionText(reply), "1.255.7.0");
}

TEST(NmValueMapping, RegionOption)
{
    EXPECT_EQ(nm::ParseRegion("1"), 1);
    EXPECT_EQ(nm::ParseRegion("48"), 48);
    EXPECT_EQ(nm::ParseRegion("65535"), 65535);
    // The text must be a decimal number from start to end and fit sixteen bits. 65536 is the first
    // value too large and would become 0 if cut to uint16_t, and "1 " shows that even a trailing
    // space is refused.
    for (const char* bad : {"", "-1", "65536", "0x10", "ten", "1 "})
        EXPECT_FALSE(nm::ParseRegion(bad)) << bad;
}

TEST_F(NmMappingTest, StatusQueriesFromTheActiveAccessPointAndDevice)
{
    // The success of a query is asserted rather than expected, because after a failed exchange the
    // checks on block would judge something that is not a reply.
    ASSERT_TRUE(query(CMD_CONNECTION_STATE));
    EXPECT_EQ(block.u16(0), 15);
    ASSERT_TRUE(query(CMD_SSID));
    EXPECT_EQ(SsidText(block), "Orchard");
    ASSERT_TRUE(query(CMD_CURRENT_BSSID));
    EXPECT_EQ(MacText(block.data()), "00:50:18:2A:11:01");
    ASSERT_TRUE(query(CMD_CHANNEL));
    EXPECT_EQ(block.u16(0), 6);
    ASSERT_TRUE(query(CMD_NETWORK_TYPE));
    EXPECT_EQ(block.u16(0), 1);
    ASSERT_TRUE(query(CMD_TX_RATE));
    EXPECT_EQ(block.u16(0), 8);
    ASSERT_TRUE(query(CMD_MAC_ADDRESS));
    EXPECT_EQ(MacText(block.data()), "00:1B:2C:3D:4E:5F");
    ASSERT_TRUE(query(CMD_LINK_QUALITY));
    // The signal sample is byte 4 of the reply. Percentages are compared, not raw samples, since
    // different samples may show the same percentage.
    EXPECT_EQ(SignalPercent(block.data()[4]), SignalPercent(nm::SignalSample(70)));
    ASSERT_TRUE(query(CMD_HARDWARE_ID));
    EXPECT_FALSE(HardwareIdText(block)) << "no K9172A chip claimed";
    ASSERT_TRUE(query(CMD_REGION_DOMAIN));
    // The region comes from the driver side, which this test leaves at its defaults, not from the
    // snapshot.
    EXPECT_EQ(block.u16(0), 1);
    ASSERT_TRUE(query(CMD_DRIVER_VERSION));
    EXPECT_EQ(DriverVersionText(block), "6.1.0.13");

    snapshot.device->hwAddress = "";
    ASSERT_TRUE(query(CMD_MAC_ADDRESS));
    EXPECT_EQ(MacText(block.data()), "00:1B:2C:3D:4E:00") << "PermHwAddress when HwAddress is missing";
    // Only the device's mode changes while the active access point stays infrastructure, so the
    // reply of 0 shows that the network type follows the device.
    snapshot.device->mode = nm::kModeAdhoc;
    ASSERT_TRUE(query(CMD_NETWORK_TYPE));
    EXPECT_EQ(block.u16(0), 0);
}

TEST_F(NmMappingTest, SsidBytesAsTheyAreAndNeverLongerThan32)
{
    snapshot.device->activeAccessPoint = kOddAp;
    ASSERT_TRUE(query(CMD_SSID));
    EXPECT_EQ(block.length(), 32u);
    // The comparison is made on bytes, since this SSID has no valid text form that could stand for
    // it.
    EXPECT_EQ(std::vector<uint8_t>(block.data(), block.data() + 32), Ap(snapshot, kOddAp).ssid);

    // A longer SSID than 802.11 allows is cut to 32 bytes instead of failing the query.
    Ap(snapshot, kOddAp).ssid.assign(40, 'x');
    ASSERT_TRUE(query(CMD_SSID));
    EXPECT_EQ(block.length(), 32u);
}

TEST_F(NmMappingTest, OddOrMissingValuesGiveSaneReplies)
{
    // Values that cannot be used are replaced one by one and the query still succeeds: no such
    // frequency gives channel 0, a strength of 1000 counts as 100, and an unreadable address
    // becomes zeros.
    Ap(snapshot, kOpenAp).frequency = 12345;
    Ap(snapshot, kOpenAp).strength = 1000;
    Ap(snapshot, kOpenAp).hwAddress = "not an address";
    ASSERT_TRUE(query(CMD_CHANNEL));
    EXPECT_EQ(block.u16(0), 0);
    ASSERT_TRUE(query(CMD_LINK_QUALITY));
    EXPECT_EQ(SignalPercent(block.data()[4]), 100);
    ASSERT_TRUE(query(CMD_CURRENT_BSSID));
    EXPECT_EQ(MacText(block.data()), "00:00:00:00:00:00");

    // The active access point is not (yet) in the snapshot: no BSSID, and the SSID of the last apply.
    snapshot.device->activeAccessPoint = "/org/freedesktop/NetworkManager/AccessPoint/99";
    // The name of the last apply stands in until the access point shows up in the snapshot. The
    // link quality query also still succeeds, with 0 in its first byte.
    side.applied.ssid = "Garden";
    ASSERT_TRUE(query(CMD_SSID));
    EXPECT_EQ(SsidText(block), "Garden");
    ASSERT_TRUE(query(CMD_LINK_QUALITY));
    EXPECT_EQ(block.data()[0], 0);

    // NetworkManager gone or no device: every exchange fails (the device refuses opens anyway).
    snapshot.present = false;
    EXPECT_FALSE(query(CMD_CONNECTION_STATE));
    // Restores present, so that the missing device is the one thing left that can make the next
    // query fail.
    snapshot = Snapshot();
    snapshot.device.reset();
    EXPECT_FALSE(query(CMD_CONNECTION_STATE));
}

TEST_F(NmMappingTest, ScanResultsAsRecordsStrongestFirst)
{
    // The command just leaves a Scan action. The results below come from the access points already
    // in the snapshot, without waiting for a scan.
    ASSERT_TRUE(setU16(CMD_SCAN, 0));
    EXPECT_EQ(actions, std::vector<nm::Action>{nm::Action::Scan});
    ASSERT_TRUE(query(CMD_SCAN_RESULTS));
    // The reply starts with the number of networks as a 32-bit value, and SurveyNetworks decodes
    // the records.
    EXPECT_EQ(block.u32(0), 3u);
    const auto networks = SurveyNetworks(block);
    // Stops the test here if the count is wrong, since the lines below index up to networks[2].
    ASSERT_EQ(networks.size(), 3u);
    // WPA and WPA2 with PSK: the list says WPA2, which a profile joins with.
    EXPECT_EQ(networks[0], (SurveyNetwork{"Castle", "AP", "36", "WPA2-PSK", "90%", "00:50:18:2A:11:02"}));
    EXPECT_EQ(networks[1].ssid, "Orchard");
    EXPECT_EQ(networks[1].security, "None");
    EXPECT_EQ(networks[2].kind, "IBSS");
    // The privacy flag without WPA or RSN flags is read as WEP.
    EXPECT_EQ(networks[2].security, "WEP");
    EXPECT_EQ(networks[2].channel, "1");
    EXPECT_EQ(networks[2].ssid.size(), 32u);

    // More networks than a reply holds: the count says how many, the records stop at the block's end.
    for (int i = 0; i < 30; ++i) {
        // With the three of Snapshot this makes 33 networks, more than the reply has room for. The
        // count must still be 33, so whoever reads the records cannot take it as the number
        // present.
        const std::string path = "/ap/" + std::to_string(i);
        List(snapshot, path, {Ssid("n" + std::to_string(i)), "00:00:00:00:00:01", 2412, 2, 0, 0, 0, 1});
    }
    ASSERT_TRUE(query(CMD_SCAN_RESULTS));
    EXPECT_EQ(block.u32(0), 33u);

    snapshot.wirelessEnabled = false;
    // The Scan action from the start of the test is still in the list and would hide whether the
    // refused command added one.
    actions.clear();
    EXPECT_FALSE(setU16(CMD_SCAN, 0)) << "no survey with the radio off";
    EXPECT_TRUE(actions.empty());
}

TEST_F(NmMappingTest, RadioFollowsWirelessEnabledAndTheHardwareSwitch)
{
    // The radio is on only when both the software setting and the hardware switch allow it. The
    // second byte has the opposite sense of the hardware property: it is 1 when the switch holds
    // the radio off, whatever the software setting is.
    const struct
    {
        bool enabled;
        bool hardware;
        uint8_t on;
        uint8_t hardwareSwitch;
    } rows[] = {{true, true, 1, 0}, {false, true, 0, 0}, {true, false, 0, 1}, {false, false, 0, 1}};
    for (const auto& row : rows) {
        snapshot.wirelessEnabled = row.enabled;
        snapshot.wirelessHardwareEnabled = row.hardware;
        ASSERT_TRUE(query(CMD_RADIO_STATE));
        EXPECT_EQ(block.data()[0], row.on);
        EXPECT_EQ(block.data()[1], row.hardwareSwitch);
    }

    // The loop leaves both switches off, so the set commands start from a new snapshot.
    snapshot = Snapshot();
    EXPECT_TRUE(setU16(CMD_RADIO, 0));
    EXPECT_EQ(actions, std::vector<nm::Action>{nm::Action::RadioOff});
    actions.clear();
    EXPECT_TRUE(setU16(CMD_RADIO, 1));
    EXPECT_TRUE(actions.empty()) << "already on: nothing to ask";
    // With both switches off, asking for on cannot be met by changing WirelessEnabled, so the
    // command fails and no action is left behind.
    snapshot.wirelessEnabled = false;
    snapshot.wirelessHardwareEnabled = false;
    EXPECT_FALSE(setU16(CMD_RADIO, 1)) << "the hardware switch holds it off";
    EXPECT_TRUE(actions.empty());

    snapshot = Snapshot();
    // The wanted state is compared with the present one before the permission counts: with "no",
    // switching off fails, while switching on an already enabled radio succeeds because nothing
    // has to be asked. With "auth" the request is passed on.
    snapshot.radioPermission = "no";
    EXPECT_FALSE(setU16(CMD_RADIO, 0)) << "NetworkManager would refuse this user";
    EXPECT_TRUE(setU16(CMD_RADIO, 1)) << "already as asked";
    EXPECT_TRUE(actions.empty());
    snapshot.radioPermission = "auth";
    EXPECT_TRUE(setU16(CMD_RADIO, 0));
    EXPECT_EQ(actions, std::vector<nm::Action>{nm::Action::RadioOff});
}

TEST_F(NmMappingTest, SetCommandsAreKeptAndOnlyApplyActs)
{
    // Pairs each command with the field it has to land in, through a pointer to member, so one
    // loop covers them.
    const std::pair<uint32_t, uint16_t driverside::DriverParameters::*> kept[] = {
        {CMD_FRAG_THRESHOLD, &driverside::DriverParameters::fragThreshold},
        {CMD_RTS_THRESHOLD, &driverside::DriverParameters::rtsThreshold},
        {CMD_ATIM_WINDOW, &driverside::DriverParameters::atimWindow},
        {CMD_BEACON_INTERVAL, &driverside::DriverParameters::beaconInterval},
        {CMD_DATA_RETRY, &driverside::DriverParameters::dataRetry},
        {CMD_RTS_RETRY, &driverside::DriverParameters::rtsRetry},
        {CMD_ANTENNA, &driverside::DriverParameters::antenna},
        {CMD_PS_LEVEL, &driverside::DriverParameters::psLevel},
        {CMD_KEY_INFO, &driverside::DriverParameters::keyInfo},
    };
    // Counts up before each command, so the nine fields get the distinct values 1001 to 1009. A
    // command stored in its neighbour's field would then show, and the JSON checks below can name
    // the first and the last value.
    uint16_t value = 1000;
    for (const auto& [code, field] : kept) {
        ASSERT_TRUE(setU16(code, ++value));
        EXPECT_EQ(side.collected.*field, value) << code;
    }
    EXPECT_TRUE(actions.empty());
    const auto described = nm::DescribeDriverSide(side)["collected"]["kept_not_applied"];
    EXPECT_EQ(described["frag_threshold"], 1001);
    EXPECT_EQ(described["key_info"], 1009);

    // This setting is stored directly on the driver side and takes effect without CMD_APPLY,
    // unlike the collected ones above.
    ASSERT_TRUE(setU16(CMD_EXTERNAL_CONFIG, 1));
    EXPECT_EQ(side.externalConfig, 1);
    EXPECT_TRUE(actions.empty()) << "1 never drops the connection";

    ASSERT_TRUE(setBytes(CMD_SSID, "Orchard"));
    // "ANY" is the value of a driver side to which nothing has been applied yet. Settings gather
    // in collected, and CMD_APPLY copies them to applied and leaves the Apply action.
    EXPECT_EQ(side.applied.ssid, "ANY") << "taken only by CMD_APPLY";
    ASSERT_TRUE(setU16(CMD_APPLY, 0));
    EXPECT_EQ(side.applied.ssid, "Orchard");
    EXPECT_EQ(actions, std::vector<nm::Action>{nm::Action::Apply});
    EXPECT_FALSE(setBytes(CMD_SSID, std::string(33, 'x'))) << "longer than 32";
}

TEST_F(NmMappingTest, WepKeyErrorWhileAssociatedWithTheWepConnection)
{
    // A key error needs two things: the activation used a key, and it went far enough for the key
    // to be at fault. An SSID that was not found fails before that point. A failed IP
    // configuration does count, because with open authentication a wrong WEP key still associates
    // and the trouble first shows when no address arrives.
    const struct
    {
        bool activatedWithWep;
        uint32_t state;
        uint32_t reason;
        bool keyError;
    } rows[] = {
        {true, nm::kDeviceNeedAuth, 0, true},
        {true, nm::kDeviceFailed, nm::kReasonNoSecrets, true},
        {true, nm::kDeviceFailed, nm::kReasonSupplicantDisconnect, true},
        {true, nm::kDeviceFailed, nm::kReasonIpConfigUnavailable, true},
        {true, nm::kDeviceFailed, nm::kReasonSsidNotFound, false},
        {true, nm::kDeviceConfig, 0, false},
        {false, nm::kDeviceNeedAuth, 0, false},
        {false, nm::kDeviceFailed, nm::kReasonNoSecrets, false},
    };
    for (const auto& row : rows) {
        // A new driver side for each row, so an error noted by one row cannot make the next one
        // pass.
        nm::DriverSide fresh;
        fresh.activatedWithWep = row.activatedWithWep;
        nm::NoteDeviceState(fresh, row.state, row.reason);
        EXPECT_EQ(fresh.wepKeyError, row.keyError) << row.state << "/" << row.reason;
    }

    side.activatedWithWep = true;
    snapshot.device->state = nm::kDeviceFailed;
    // NoteDeviceState changes the driver side and not the snapshot, so the device's state is set
    // separately on the line above. The replies below draw on both.
    nm::NoteDeviceState(side, nm::kDeviceFailed, nm::kReasonNoSecrets);
    ASSERT_TRUE(query(CMD_WEP_KEY_ERROR));
    EXPECT_EQ(block.data()[0], 1);
    ASSERT_TRUE(query(CMD_CONNECTION_STATE));
    EXPECT_EQ(block.u16(0), 15) << "associated, with the key refused: the tray shows the key error";

    // Reaching the activated state clears the error and also ends the watch for one: the same
    // failure that set it before is then no longer blamed on the key.
    nm::NoteDeviceState(side, nm::kDeviceActivated, 0);
    EXPECT_FALSE(side.wepKeyError);
    nm::NoteDeviceState(side, nm::kDeviceFailed, nm::kReasonNoSecrets);
    EXPECT_FALSE(side.wepKeyError) << "a later connection's failure is not this key's";
    // Set by hand, because the steps above have just shown that a failure no longer sets it.
    side.wepKeyError = true;
    ASSERT_TRUE(setU16(CMD_APPLY, 0));
    EXPECT_FALSE(side.wepKeyError) << "a new apply starts afresh";
}

TEST_F(NmMappingTest, ARefusedJoinShowsUntilTheNextActivation)
{
    nm::NoteDeviceState(side, nm::kDeviceActivated, 0);
    // The device is still activated on its old network, which would be reported as connected. The
    // refused state takes precedence over it in the reply.
    side.refusedState = nm::kJoinRefusedState;
    ASSERT_TRUE(query(CMD_CONNECTION_STATE));
    EXPECT_EQ(block.u16(0), nm::kJoinRefusedState) << "not the previous network's state";
    const struct
    {
        const char* name;
        uint32_t state;
        bool shown;
    } rows[] = {
        {"the same state told again", nm::kDeviceActivated, true},
        {"disconnected", nm::kDeviceDisconnected, true},
        {"the next activation starts", nm::kDevicePrepare, false},
    };
    // The rows run in order on the same driver side. The first two must leave the refusal in place
    // for the third, where the prepare state, the start of a new activation, clears it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        nm::NoteDeviceState(side, row.state, 0);
        EXPECT_EQ(side.refusedState.has_value(), row.shown);
    }
    // The last row has cleared the refusal, so it is set again to test the second way out of it,
    // CMD_APPLY.
    side.refusedState = nm::kJoinRefusedState;
    ASSERT_TRUE(setU16(CMD_APPLY, 0));
    EXPECT_FALSE(side.refusedState) << "a new apply starts afresh";
}

TEST(NmValueMapping, ScanOnlyWhenTheLastOneIsNotRecent)
{
    // The arguments are the time of the last scan and the present time in milliseconds, with -1
    // for no scan so far.
    EXPECT_TRUE(nm::ScanWanted(-1, 1000)) << "never scanned";
    EXPECT_TRUE(nm::ScanWanted(1, 60000));
    // The limit itself counts as rested: exactly kScanRestMs after the last scan a new one is
    // wanted, and one millisecond earlier it is not.
    EXPECT_TRUE(nm::ScanWanted(10000, 10000 + nm::kScanRestMs));
    EXPECT_FALSE(nm::ScanWanted(10000, 10000 + nm::kScanRestMs - 1));
    EXPECT_FALSE(nm::ScanWanted(10000, 10000));
}

TEST_F(NmMappingTest, StatusGivesEverySsidInOneForm)
{
    ASSERT_TRUE(setBytes(CMD_SSID, "Orchard"));
    ASSERT_TRUE(setU16(CMD_APPLY, 0));
    const auto applied = nm::DescribeDriverSide(side)["applied"]["ssid"];
    // Entry 0 is Orchard because Snapshot lists it first, the same name that was applied above.
    const auto seen = nm::DescribeSnapshot(snapshot)["access_points"][0]["ssid"];
    ASSERT_TRUE(applied.is_object()) << applied;
    EXPECT_EQ(applied, seen) << "the applied SSID as the access point's";
}

TEST_F(NmMappingTest, StatusShowsNoKey)
{
    // The keys arrive in different shapes, one as text, one as bytes that are not printable and
    // one placed directly in the WEP2 field. The search below therefore looks for the text and for
    // hexadecimal digits: "7333637233" is "s3cr3" written that way.
    ASSERT_TRUE(setBytes(CMD_WEP_KEY2, "s3cr3"));
    ASSERT_TRUE(setBytes(CMD_WEP_KEY3, std::string("\x12\x34\x56\x78\x9a", 5)));
    side.collected.wep2Key = {'w', 'e', 'p', '2', 'k', 'e', 'y'};
    ASSERT_TRUE(setU16(CMD_APPLY, 0));
    // By default nlohmann's dump throws on a string that is not UTF-8. The replace handler puts
    // U+FFFD there instead, so that an odd SSID cannot end the test before the search.
    const std::string shown =
        nm::DescribeDriverSide(side).dump() +
        nm::DescribeSnapshot(snapshot).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    for (const char* secret : {"s3cr3", "7333637233", "123456789a", "wep2key"})
        EXPECT_EQ(shown.find(secret), std::string::npos) << secret;
    // The commands count keys from 1 and the array from 0, so WEP_KEY2 and WEP_KEY3 fill entries 1
    // and 2. An unused key stays an empty string, which shows that a key is set without showing
    // the key.
    EXPECT_EQ(nm::DescribeDriverSide(side)["applied"]["keys"],
              (nlohmann::json{"", "<hidden>", "<hidden>", ""}));
}

// Everything but the SSID keeps its default, which gives an open infrastructure profile. The
// helpers further down build on it.
driverside::DriverParameters Download(const std::string& ssid)
{
    driverside::DriverParameters p;
    p.ssid = ssid;
    return p;
}

TEST(NmConnectionSettings, OpenInfrastructure)
{
    const auto settings = nm::MakeConnectionSettings(Download("Orchard"), "ann");
    const auto json = nm::DescribeSettings(settings);
    EXPECT_EQ(json["connection"]["id"], "K9172A Orchard");
    EXPECT_EQ(json["connection"]["type"], "802-11-wireless");
    EXPECT_EQ(json["connection"]["permissions"], (nlohmann::json{"user:ann"}));
    // Checked on the settings rather than the JSON, because the bytes in the settings are what has
    // to match the SSID.
    EXPECT_EQ(settings.at("802-11-wireless").at("ssid").bytes, Ssid("Orchard"));
    EXPECT_EQ(json["802-11-wireless"]["mode"], "infrastructure");
    // In infrastructure mode the access point determines the channel, so a fixed one is left out.
    // An open network likewise has no security section at all, rather than an empty one.
    EXPECT_FALSE(json["802-11-wireless"].contains("channel"));
    EXPECT_EQ(json["802-11-wireless"]["powersave"], nm::kPowersaveDisable);
    EXPECT_FALSE(json.contains("802-11-wireless-security"));
}

TEST(NmConnectionSettings, AdHocWithWepSharedKeyAndPowerSave)
{
    // The explicit length counts the byte 0xff as one of the seven. The escape ends before the
    // 'o', which is not a hexadecimal digit.
    auto p = Download(std::string("Mead\xffow", 7));
    p.networkType = 0;
    p.channel = 11;
    p.wepControl = 1;
    // Asks for shared key authentication. The profile is Ad-Hoc, so the expected auth-alg below is
    // still "open".
    p.authAlgorithm = 1;
    p.wepKeyId = 2;
    // Thirteen bytes make a 104-bit key. It sits in slot 2, the one wepKeyId selects, and keeps
    // that number in wep-key2 and wep-tx-keyidx.
    p.keys[2] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c'};
    p.psMode = 1;
    const auto settings = nm::MakeConnectionSettings(p, "ann");
    const auto& wireless = settings.at("802-11-wireless");
    EXPECT_EQ(wireless.at("ssid").bytes, Ssid(p.ssid)) << "bytes as they are";
    EXPECT_EQ(wireless.at("mode").text, "adhoc");
    // NetworkManager takes a channel only together with its band.
    EXPECT_EQ(wireless.at("band").text, "bg");
    EXPECT_EQ(wireless.at("channel").number, 11u);
    EXPECT_EQ(wireless.at("powersave").number, nm::kPowersaveEnable);
    EXPECT_EQ(settings.at("ipv4").at("method").text, "link-local") << "an Ad-Hoc cell has no DHCP server";
    EXPECT_EQ(settings.at("ipv6").at("method").text, "link-local");
    const auto& security = settings.at("802-11-wireless-security");
    EXPECT_EQ(security.at("key-mgmt").text, "none");
    EXPECT_EQ(security.at("auth-alg").text, "open")
        << "NetworkManager joins an Ad-Hoc cell with open system only";
    EXPECT_EQ(security.at("wep-tx-keyidx").number, 2u);
    EXPECT_EQ(security.at("wep-key-type").number, nm::kWepKeyTypeKey);
    EXPECT_EQ(security.at("wep-key2").text, "30313233343536373839616263")
        << "104 bits as 26 hexadecimal digits";
    EXPECT_TRUE(security.at("wep-key2").secret);
    // Only the selected key is written, so the unused slots leave no entry.
    EXPECT_FALSE(security.count("wep-key0"));

    const std::string shown = nm::DescribeSettings(settings).dump();
    // Looks for the start of the key's hexadecimal form, the bytes '0' to '4', so that even a
    // shortened key would be found.
    EXPECT_EQ(shown.find("3031323334"), std::string::npos) << "no key in any output";
    EXPECT_NE(shown.find("<hidden>"), std::string::npos);
    // The id is text and must be valid UTF-8, so the byte 0xff becomes U+FFFD, written here as ef
    // bf bd. The ssid property is a byte array and keeps the original.
    EXPECT_EQ(nm::DescribeSettings(settings)["connection"]["id"], "K9172A Mead\xef\xbf\xbdow");
}

TEST(NmConnectionSettings, OpenAuthenticationWith40BitKey)
{
    auto p = Download("Orchard");
    p.wepControl = 1;
    p.wepKeyId = 0;
    p.keys[0] = {0x12, 0x34, 0x56, 0x78, 0x9a};
    // Copies the section. A reference would point into the temporary settings, which are gone at
    // the end of this line.
    const auto security = nm::MakeConnectionSettings(p, "ann").at("802-11-wireless-security");
    EXPECT_EQ(security.at("auth-alg").text, "open");
    EXPECT_EQ(security.at("wep-key0").text, "123456789a");
}

TEST(NmApplyPlan, WhatApplyAsksOfNetworkManager)
{
    NmSnapshot snapshot = Snapshot();
    // The fields end with the key management and the permissions. "/s/1" is a connection the user
    // saved for a WPA network, while "/s/2" has the id and the permission of this program's own
    // connection for ann. That difference decides between ActivateSaved and Update below.
    snapshot.savedConnections["/s/1"] = {"Castle", "u1", Ssid("Castle"), "wpa-psk", {}};
    snapshot.savedConnections["/s/2"] = {"K9172A Orchard", "u2", Ssid("Orchard"), "", {"user:ann:"}};
    auto wep = Download("Castle");
    wep.wepControl = 1;
    wep.keys[0] = {1, 2, 3, 4, 5};
    // The access point "/" names none and leaves the choice to NetworkManager. Castle appears
    // twice: the open profile uses the saved connection, which has the key, while the WEP profile
    // brings its own security, so it neither borrows that connection nor names the WPA access
    // point.
    const struct
    {
        const char* name;
        driverside::DriverParameters download;
        nm::ApplyKind kind;
        std::string connection;
        std::string accessPoint;
    } rows[] = {
        {"any network", Download("ANY"), nm::ApplyKind::Nothing, "", "/"},
        {"no network", Download(""), nm::ApplyKind::Nothing, "", "/"},
        {"own connection again", Download("Orchard"), nm::ApplyKind::Update, "/s/2", kOpenAp},
        {"first time", Download("Meadow"), nm::ApplyKind::Create, "", "/"},
        {"open profile, saved WPA connection", Download("Castle"), nm::ApplyKind::ActivateSaved, "/s/1",
         kWpaAp},
        {"WEP profile for the WPA network: no access point fits", wep, nm::ApplyKind::Create, "", "/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto plan = nm::PlanApply(row.download, snapshot, "ann", 1);
        EXPECT_EQ(plan.kind, row.kind);
        EXPECT_EQ(plan.connection, row.connection);
        EXPECT_EQ(plan.accessPoint, row.accessPoint);
    }

    // Without the saved connection nothing supplies a key for Castle, so the open profile that was
    // activated above is now refused and no settings are prepared.
    snapshot.savedConnections.erase("/s/1");
    const auto refused = nm::PlanApply(Download("Castle"), snapshot, "ann", 1);
    EXPECT_EQ(refused.kind, nm::ApplyKind::Refuse) << "an open profile for a WPA network does not join";
    EXPECT_EQ(refused.refusedState, nm::kRefusedJoinState);
    EXPECT_TRUE(refused.settings.empty());
}

// Indexes 0 to 3 choose one of the four WEP slots, and index 4 the separate WEP2 key. The key's
// value does not matter, but its length does: 5 bytes are 40 bits and 13 bytes are 104 bits. The
// parameters are taken by value, so the caller's profile stays as it was and the helpers can be
// nested.
driverside::DriverParameters WithKey(driverside::DriverParameters p, uint16_t index, size_t bytes)
{
    p.wepControl = 1;
    p.wepKeyId = index;
    if (index < 4)
        p.keys[index].assign(bytes, 0x41);
    else
        p.wep2Key.assign(bytes, 0x41);
    return p;
}

// Sets network type 0 and the channel on a copy. Without this helper a profile stays
// infrastructure, where the channel is ignored.
driverside::DriverParameters AdHoc(driverside::DriverParameters p, uint16_t channel)
{
    p.networkType = 0;
    p.channel = channel;
    return p;
}

TEST(NmApplyPlan, SettingsNetworkManagerCannotUseAreRefusedNotSent)
{
    auto wep2Bit = WithKey(Download("Mill"), 0, 5);
    // Replaces the 1 from WithKey with 3, bits 0 and 1 together. The 5-byte key in slot 0 would be
    // usable by itself, so the refusal must come from the WEP2 key.
    wep2Bit.wepControl = 3;
    wep2Bit.wep2Key.assign(16, 0x42);
    auto wep2Short = WithKey(Download("Mill"), 4, 13);
    // Region and channel are checked together: channel 13 passes in region 2 but not in region 0,
    // and region 5 takes 14 but not 1. Channel 262 is 256 + 6, so code that cut it to one byte
    // would wrongly accept it as 6. For WEP, the selected key has to be 5 or 13 bytes long.
    const struct
    {
        const char* name;
        driverside::DriverParameters download;
        uint16_t region;
        bool refused;
    } rows[] = {
        {"40-bit key", WithKey(Download("Mill"), 1, 5), 1, false},
        {"104-bit key", WithKey(Download("Mill"), 3, 13), 1, false},
        {"WEP2 key through key index 4", WithKey(Download("Mill"), 4, 16), 1, true},
        {"WEP2 key through WepControl bit 2", wep2Bit, 1, true},
        {"a WEP2 key of 13 bytes is a 104-bit key", wep2Short, 1, false},
        {"empty key", WithKey(Download("Mill"), 0, 0), 1, true},
        {"key of 6 bytes", WithKey(Download("Mill"), 2, 6), 1, true},
        {"a key that is not used",
         [] {
             // Slot 1 has a length that would be refused, but slot 0 is the selected one, so the
             // bad key must not matter.
             auto p = WithKey(Download("Mill"), 0, 5);
             p.keys[1].assign(7, 1);
             return p;
         }(),
         1, false},
        {"a key without WEP",
         [] {
             // The same empty key is refused two rows up the table while WEP is on. With
             // WepControl 0 it is not looked at.
             auto p = WithKey(Download("Mill"), 0, 0);
             p.wepControl = 0;
             return p;
         }(),
         1, false},
        {"Ad-Hoc channel 11 in FCC/IC", AdHoc(Download("Meadow"), 11), 1, false},
        {"Ad-Hoc channel 12 in FCC/IC", AdHoc(Download("Meadow"), 12), 1, true},
        {"Ad-Hoc channel 13 in ETSI", AdHoc(Download("Meadow"), 13), 2, false},
        {"Ad-Hoc channel 9 in Spain", AdHoc(Download("Meadow"), 9), 3, true},
        {"Ad-Hoc channel 14 in MKK", AdHoc(Download("Meadow"), 14), 5, false},
        {"Ad-Hoc channel 1 in MKK", AdHoc(Download("Meadow"), 1), 5, true},
        {"Ad-Hoc channel 14 in ARIB", AdHoc(Download("Meadow"), 14), 6, false},
        {"Ad-Hoc channel 15 in ARIB", AdHoc(Download("Meadow"), 15), 6, true},
        {"Ad-Hoc channel 0", AdHoc(Download("Meadow"), 0), 1, true},
        {"Ad-Hoc channel 262 (low byte 6)", AdHoc(Download("Meadow"), 262), 1, true},
        {"Ad-Hoc channel 6 in the default region", AdHoc(Download("Meadow"), 6), 0, false},
        {"Ad-Hoc channel 13 in the default region", AdHoc(Download("Meadow"), 13), 0, true},
        {"infrastructure: the channel is the network's",
         [] {
             // Channel 40 would be refused for an Ad-Hoc cell in this region. It passes because an
             // infrastructure profile does not choose its channel.
             auto p = Download("Mill");
             p.channel = 40;
             return p;
         }(),
         1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Neither Mill nor Meadow is in the snapshot, so a refusal here can only come from the
        // settings and not from an access point that does not fit.
        const auto plan = nm::PlanApply(row.download, Snapshot(), "ann", row.region);
        EXPECT_EQ(plan.kind == nm::ApplyKind::Refuse, row.refused);
        // A reason is given exactly when the plan is refused.
        EXPECT_EQ(plan.reason.empty(), !row.refused) << plan.reason;
        if (row.refused) {
            EXPECT_EQ(plan.refusedState, nm::kJoinRefusedState);
            EXPECT_TRUE(plan.settings.empty()) << "nothing is sent";
        }
    }
}

TEST(NmApplyPlan, TheOwnConnectionIsThisUsersWithTheSsidsBytes)
{
    // Two SSIDs that differ in their last byte. Neither 0xff nor 0xfe can occur in UTF-8, so both
    // are replaced in the id, and the ids come out equal.
    std::string odd(32, '\xff');
    std::string oddToo = odd;
    oddToo[31] = '\xfe';
    const std::string id = nm::OwnConnectionId(odd);
    // The row with another SSID of the same id depends on this: it shows that the id is not enough
    // and the SSID's bytes are compared as well.
    ASSERT_EQ(id, nm::OwnConnectionId(oddToo)) << "the same id for both";
    const struct
    {
        const char* name;
        nm::SavedConnection saved;
        bool own;
    } rows[] = {
        {"as NetworkManager gives it", {id, "u", Ssid(odd), "", {"user:ann:"}}, true},
        {"as k9172nm sent it", {id, "u", Ssid(odd), "", {"user:ann"}}, true},
        {"another SSID of the same id", {id, "u", Ssid(oddToo), "", {"user:ann:"}}, false},
        {"another user's", {id, "u", Ssid(odd), "", {"user:bob:"}}, false},
        {"a user whose name starts alike", {id, "u", Ssid(odd), "", {"user:anna:"}}, false},
        {"everyone's", {id, "u", Ssid(odd), "", {}}, false},
        {"renamed by the user", {"Home", "u", Ssid(odd), "", {"user:ann:"}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(nm::IsOwnConnection(row.saved, Ssid(odd), "ann"), row.own);
        NmSnapshot snapshot = Snapshot();
        snapshot.savedConnections["/s/9"] = row.saved;
        const auto plan = nm::PlanApply(Download(odd), snapshot, "ann", 1);
        // A connection that is not the own one is left alone and a new one is created beside it,
        // so nobody's saved settings are overwritten.
        EXPECT_EQ(plan.kind, row.own ? nm::ApplyKind::Update : nm::ApplyKind::Create);
    }
}

TEST(NmApplyPlan, TheAccessPointFitsTheProfileOrThereIsNone)
{
    const std::string open = "/ap/open", wep = "/ap/wep", wpa = "/ap/wpa", cell = "/ap/cell",
                      wepCell = "/ap/wepcell";
    NmSnapshot snapshot = Snapshot();
    snapshot.device->accessPoints.clear();
    // All five access points share this SSID, so the choice rests on mode and security. The
    // strengths are set against the right answer: for the open profile the WPA access point has 95
    // and the Ad-Hoc cell 99, while the one that fits has 90.
    const auto mill = Ssid("Mill");
    List(snapshot, open, {mill, "00:00:00:00:00:01", 2412, nm::kModeInfrastructure, 0, 0, 0, 90});
    List(snapshot, wep, {mill, "00:00:00:00:00:02", 2412, nm::kModeInfrastructure, nm::kApPrivacy, 0, 0, 40});
    List(snapshot, wpa,
         {mill, "00:00:00:00:00:03", 2412, nm::kModeInfrastructure, nm::kApPrivacy, 0, 0x188, 95});
    List(snapshot, cell, {mill, "02:00:00:00:00:04", 2437, nm::kModeAdhoc, 0, 0, 0, 99});
    List(snapshot, wepCell, {mill, "02:00:00:00:00:05", 2437, nm::kModeAdhoc, nm::kApPrivacy, 0, 0, 10});
    const struct
    {
        const char* name;
        driverside::DriverParameters download;
        std::string accessPoint;
    } rows[] = {
        {"open infrastructure: the open access point, not the stronger WPA one or the Ad-Hoc cell",
         Download("Mill"), open},
        {"WEP infrastructure: the WEP access point, not the stronger open one",
         WithKey(Download("Mill"), 0, 5), wep},
        {"open Ad-Hoc: the open cell", AdHoc(Download("Mill"), 6), cell},
        {"WEP Ad-Hoc: the WEP cell, though weakest", WithKey(AdHoc(Download("Mill"), 6), 0, 5), wepCell},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(nm::PlanApply(row.download, snapshot, "ann", 1).accessPoint, row.accessPoint);
    }
    // Leaves the open and the WPA access point. A WEP profile now has nothing that fits and names
    // none, but it is not refused.
    std::erase_if(snapshot.device->accessPoints, [&](const nm::ListedAccessPoint& listed) {
        return listed.path != open && listed.path != wpa;
    });
    EXPECT_EQ(nm::PlanApply(WithKey(Download("Mill"), 0, 5), snapshot, "ann", 1).accessPoint, "/")
        << "none fits: NetworkManager chooses";
    // The WPA access point of the same SSID does not cause a refusal as long as an open one is
    // there too. Compare Castle in WhatApplyAsksOfNetworkManager, where WPA is all there is.
    const auto openProfile = nm::PlanApply(Download("Mill"), snapshot, "ann", 1);
    EXPECT_EQ(openProfile.kind, nm::ApplyKind::Create) << "an open access point of the SSID is there to join";
    EXPECT_EQ(openProfile.accessPoint, open);
}

nm::SettingValue TextValue(const std::string& text)
{
    nm::SettingValue value;
    value.text = text;
    return value;
}

// UpdateOwnConnection compares the stored settings with newly made ones and returns a change: the
// sections and keys to set, and those to remove. What the user added must appear in neither part,
// while values that came from an earlier profile have to follow the new one.
TEST(NmConnectionUpdate, OnlyTheOwnKeysChange)
{
    auto wep = WithKey(Download("Orchard"), 1, 13);
    const auto madeWep = nm::MakeConnectionSettings(wep, "ann");
    const auto madeOpen = nm::MakeConnectionSettings(Download("Orchard"), "ann");
    const auto madeAdHoc = nm::MakeConnectionSettings(AdHoc(Download("Orchard"), 3), "ann");

    // What GetSettings gives after the user's edits and NetworkManager's own (no secrets).
    nm::ConnectionSettings current = nm::MakeConnectionSettings(AdHoc(wep, 6), "ann");
    // GetSettings leaves out secrets, so the key is missing from the current settings and has to
    // come from the new ones.
    current["802-11-wireless-security"].erase("wep-key1");
    current["connection"]["uuid"] = TextValue("u-1");
    current["connection"]["interface-name"] = TextValue("wlan7");
    current["802-11-wireless"]["cloned-mac-address"] = TextValue("random");
    // An addressing method that this program does not set itself, and so recognisable as the
    // user's choice.
    current["ipv4"]["method"] = TextValue("manual");

    const auto toInfrastructure = nm::UpdateOwnConnection(current, madeWep);
    EXPECT_EQ(toInfrastructure.set.at("802-11-wireless").at("mode").text, "infrastructure");
    EXPECT_EQ(toInfrastructure.set.at("802-11-wireless-security"), madeWep.at("802-11-wireless-security"))
        << "the security section is k9172nm's whole";
    // The security section is both removed and set. Removing it first keeps entries of the old one
    // from surviving beside the new ones.
    EXPECT_EQ(toInfrastructure.removedSections, std::vector<std::string>{"802-11-wireless-security"});
    const std::vector<std::pair<std::string, std::string>> gone = {{"802-11-wireless", "band"},
                                                                   {"802-11-wireless", "channel"}};
    EXPECT_EQ(toInfrastructure.removedKeys, gone) << "an access point's channel is its own";
    EXPECT_FALSE(toInfrastructure.set.count("ipv4")) << "the user's own addressing stays";
    EXPECT_EQ(toInfrastructure.set.at("ipv6").at("method").text, "auto")
        << "link-local was the Ad-Hoc default";
    // The user's keys are not to be sent back at all, not even unchanged: the change holds just
    // the keys this program decides on.
    for (const auto& [section, values] : toInfrastructure.set) {
        EXPECT_FALSE(values.count("uuid"));
        EXPECT_FALSE(values.count("interface-name"));
        EXPECT_FALSE(values.count("cloned-mac-address"));
    }

    nm::ConnectionSettings infrastructure = madeWep;
    infrastructure["802-11-wireless-security"].erase("wep-key1");
    // From WEP to open the security section is removed and, unlike above, not set again. Left in
    // place, it would keep the connection asking for a key.
    const auto toOpen = nm::UpdateOwnConnection(infrastructure, madeOpen);
    EXPECT_EQ(toOpen.removedSections, std::vector<std::string>{"802-11-wireless-security"});
    EXPECT_FALSE(toOpen.set.count("802-11-wireless-security"));
    EXPECT_FALSE(toOpen.set.count("ipv4")) << "no addressing section: NetworkManager's own default";

    // "auto" is the ordinary default and not a user's choice like "manual" above, so a change to
    // Ad-Hoc may replace it with link-local.
    infrastructure["ipv4"]["method"] = TextValue("auto");
    const auto toAdHoc = nm::UpdateOwnConnection(infrastructure, madeAdHoc);
    EXPECT_EQ(toAdHoc.set.at("ipv4").at("method").text, "link-local");
    EXPECT_EQ(toAdHoc.set.at("ipv6").at("method").text, "link-local");
    EXPECT_EQ(toAdHoc.set.at("802-11-wireless").at("channel").number, 3u);
}

// The passphrase is stored as plain bytes without a terminator. Its length is not checked here, so
// tests can build unusable ones too.
driverside::DriverParameters Wpa(const std::string& ssid, WpaMode mode, const std::string& passphrase)
{
    auto p = Download(ssid);
    p.wpaMode = static_cast<uint16_t>(mode);
    p.wpaPassphrase.assign(passphrase.begin(), passphrase.end());
    return p;
}

// NM80211ApSecurityFlags: pair and group CCMP (0x8, 0x80) with PSK (0x100), 802.1X (0x200) or SAE (0x400).
constexpr uint32_t kRsnPskCcmp = 0x188;
constexpr uint32_t kRsnSaeCcmp = 0x488;
// A transition network: the PSK and SAE bits are both set, so WPA2 and WPA3 profiles can each join
// it.
constexpr uint32_t kRsnBothCcmp = 0x588;

// The key management NetworkManager gets for each WPA mode, and the passphrase or key as the secret psk.
TEST(NmConnectionSettings, WpaSecurityByMode)
{
    // Sixty-four hexadecimal digits are a finished 256-bit key rather than a passphrase. It goes
    // into the same psk setting, unchanged.
    const std::string hex64(64, 'c');
    const struct
    {
        WpaMode mode;
        std::string passphrase;
        const char* keyMgmt;
    } rows[] = {
        {WpaMode::Wpa2Personal, "keepers of the light", "wpa-psk"},
        {WpaMode::Wpa3Personal, "spring tide 2024", "sae"},
        {WpaMode::Wpa2Wpa3Personal, "either tide will do", "wpa-psk"},
        {WpaMode::Wpa2Personal, hex64, "wpa-psk"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keyMgmt + std::string(" ") + row.passphrase);
        const auto p = Wpa("Lighthouse", row.mode, row.passphrase);
        EXPECT_TRUE(nm::CarriesKey(p));
        // An empty reason means the settings can be used. The second argument is the region.
        EXPECT_EQ(nm::UnusableReason(p, 1), "");
        const auto settings = nm::MakeConnectionSettings(p, "ann");
        const auto& security = settings.at("802-11-wireless-security");
        // The key management and the psk are the whole section, so no WEP entry may slip in.
        EXPECT_EQ(security.size(), 2u);
        EXPECT_EQ(security.at("key-mgmt").text, row.keyMgmt);
        EXPECT_EQ(security.at("psk").text, row.passphrase);
        EXPECT_TRUE(security.at("psk").secret);
        const std::string shown = nm::DescribeSettings(settings).dump();
        EXPECT_EQ(shown.find(row.passphrase), std::string::npos) << shown;
        EXPECT_NE(shown.find("<hidden>"), std::string::npos);
    }
    auto unknown = Wpa("Lighthouse", static_cast<WpaMode>(8), "keepers of the light");
    EXPECT_FALSE(nm::CarriesKey(unknown)) << "a mode that does not exist is no WPA";
    EXPECT_FALSE(nm::MakeConnectionSettings(unknown, "ann").count("802-11-wireless-security"));
}

TEST(NmApplyPlan, WpaProfiles)
{
    // One access point for each kind of security, each with its own SSID, so a row's SSID also
    // says which kind the profile meets.
    const std::string wpa2 = "/ap/wpa2", wpa3 = "/ap/wpa3", both = "/ap/both", tkip = "/ap/tkip";
    NmSnapshot snapshot = Snapshot();
    const auto infra = nm::kModeInfrastructure;
    List(snapshot, wpa2, {Ssid("Light"), "00:00:00:00:00:02", 2412, infra, 1, 0, kRsnPskCcmp, 50});
    List(snapshot, wpa3, {Ssid("Tide"), "00:00:00:00:00:03", 2412, infra, 1, 0, kRsnSaeCcmp, 50});
    List(snapshot, both, {Ssid("Quay"), "00:00:00:00:00:04", 2412, infra, 1, 0, kRsnBothCcmp, 50});
    // Has WPA flags but no RSN flags, so there is no WPA2 to join and the WPA2 profile is refused.
    List(snapshot, tkip, {Ssid("Old"), "00:00:00:00:00:05", 2412, infra, 1, 0x188, 0, 50});
    // The desktop saved the WPA2 network itself: a WPA profile makes its own connection all the same, and an
    // open profile still activates the saved one.
    snapshot.savedConnections["/s/1"] = {"Light", "u1", Ssid("Light"), "wpa-psk", {}};
    const std::string good = "keepers of the light";
    // The passphrase and the network are good, so the mode alone is what gets this profile
    // refused.
    auto adhoc = Wpa("Light", WpaMode::Wpa2Personal, good);
    adhoc.networkType = 0;
    adhoc.channel = 6;
    const struct
    {
        const char* name;
        driverside::DriverParameters download;
        nm::ApplyKind kind;
        std::string accessPoint;
        // Two constants with similar names divide the refusals: kRefusedJoinState is for a network
        // whose security does not fit the profile, and kJoinRefusedState for settings that cannot
        // be used with any network, such as a passphrase of seven characters. Plans that go ahead
        // have 0.
        uint16_t refusedState;
    } rows[] = {
        {"WPA2 for a WPA2 network", Wpa("Light", WpaMode::Wpa2Personal, good), nm::ApplyKind::Create, wpa2,
         0},
        {"WPA3 for a WPA3 network", Wpa("Tide", WpaMode::Wpa3Personal, good), nm::ApplyKind::Create, wpa3, 0},
        {"WPA2 for a WPA3-only network", Wpa("Tide", WpaMode::Wpa2Personal, good), nm::ApplyKind::Refuse, "/",
         nm::kRefusedJoinState},
        {"WPA3 for a WPA2-only network", Wpa("Light", WpaMode::Wpa3Personal, good), nm::ApplyKind::Refuse,
         "/", nm::kRefusedJoinState},
        {"WPA2 for a transition network", Wpa("Quay", WpaMode::Wpa2Personal, good), nm::ApplyKind::Create,
         both, 0},
        {"WPA3 for a transition network", Wpa("Quay", WpaMode::Wpa3Personal, good), nm::ApplyKind::Create,
         both, 0},
        {"WPA2/WPA3 for a WPA3-only network", Wpa("Tide", WpaMode::Wpa2Wpa3Personal, good),
         nm::ApplyKind::Create, wpa3, 0},
        {"WPA2 for WPA with TKIP only", Wpa("Old", WpaMode::Wpa2Personal, good), nm::ApplyKind::Refuse, "/",
         nm::kRefusedJoinState},
        {"a network not in sight: NetworkManager looks", Wpa("Far", WpaMode::Wpa2Personal, good),
         nm::ApplyKind::Create, "/", 0},
        {"a passphrase of seven", Wpa("Light", WpaMode::Wpa2Personal, "1234567"), nm::ApplyKind::Refuse, "/",
         nm::kJoinRefusedState},
        {"a passphrase with a control character", Wpa("Light", WpaMode::Wpa2Personal, "tab\there1"),
         nm::ApplyKind::Refuse, "/", nm::kJoinRefusedState},
        {"WPA in Ad-Hoc mode", adhoc, nm::ApplyKind::Refuse, "/", nm::kJoinRefusedState},
        {"an open profile: the saved WPA connection", Download("Light"), nm::ApplyKind::ActivateSaved, wpa2,
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto plan = nm::PlanApply(row.download, snapshot, "ann", 1);
        EXPECT_EQ(plan.kind, row.kind);
        EXPECT_EQ(plan.accessPoint, row.accessPoint);
        EXPECT_EQ(plan.refusedState, row.refusedState);
        if (row.kind == nm::ApplyKind::Refuse) {
            EXPECT_TRUE(plan.settings.empty());
            EXPECT_FALSE(plan.reason.empty());
            // The reason is text for people to read, so it must not quote the passphrase.
            EXPECT_EQ(plan.reason.find(good), std::string::npos);
        }
    }
}

// The access point's kind from its WpaFlags and RsnFlags, into the record's byte 120 and the list's text.
TEST(NmValueMapping, ScanEntryCarriesTheKeyManagement)
{
    // The byte has a bit for PSK and one for SAE, taken from the RSN flags. WPA without RSN and
    // 802.1X leave it 0 and are told apart from WEP in the text alone. 0x288 is 0x200 with the two
    // CCMP bits, so it has neither PSK nor SAE.
    const struct
    {
        uint32_t flags, wpaFlags, rsnFlags;
        uint8_t rsn;
        const char* security;
    } rows[] = {
        {0, 0, 0, 0, "None"},
        {nm::kApPrivacy, 0, 0, 0, "WEP"},
        {nm::kApPrivacy, 0x188, 0, 0, "WPA-PSK(TKIP)"},
        {nm::kApPrivacy, 0, kRsnPskCcmp, kRsnPsk, "WPA2-PSK"},
        {nm::kApPrivacy, 0x188, kRsnPskCcmp, kRsnPsk, "WPA2-PSK"},
        {nm::kApPrivacy, 0, kRsnSaeCcmp, kRsnSae, "WPA3-SAE"},
        {nm::kApPrivacy, 0, kRsnBothCcmp, kRsnPsk | kRsnSae, "WPA2/WPA3"},
        {0, 0, kRsnBothCcmp, kRsnPsk | kRsnSae,
         "WPA2/WPA3"},                                  // WPA without the privacy flag: privacy all the same
        {nm::kApPrivacy, 0, 0x288, 0, "WPA-PSK(TKIP)"}, // 802.1X: enterprise, not told apart
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.security);
        const AccessPoint ap{Ssid("N"), "00:00:00:00:00:01", 2412,         nm::kModeInfrastructure,
                             row.flags, row.wpaFlags,        row.rsnFlags, 50};
        const auto entry = nm::ScanEntry(ap);
        EXPECT_EQ(entry[kScanEntryRsnOffset], row.rsn);
        // Decodes the record as the network list does, so the writing side and the reading side
        // are tested against each other.
        EXPECT_EQ(DecodeScanEntry(entry.data()).security, row.security);
    }
}

// The WPA commands are kept until the next CMD_APPLY takes them and forgotten after it; the passphrase shows
// in no output; a failed activation for want of secrets is the key error, as for WEP.
TEST_F(NmMappingTest, WpaCommandsLastOneApplyAndTheirFailureIsTheKeyError)
{
    ASSERT_TRUE(setU16(CMD_WPA_MODE, 3));
    ASSERT_TRUE(setBytes(CMD_WPA_PASSPHRASE, "keepers of the light"));
    // A refused command must leave the earlier value alone: the apply below still takes the first
    // passphrase.
    EXPECT_FALSE(setBytes(CMD_WPA_PASSPHRASE, std::string(65, 'a'))) << "longer than a key";
    ASSERT_TRUE(setU16(CMD_APPLY, 0));
    EXPECT_EQ(side.applied.wpaMode, 3);
    EXPECT_EQ(std::string(side.applied.wpaPassphrase.begin(), side.applied.wpaPassphrase.end()),
              "keepers of the light");
    // The apply moves the WPA settings instead of copying them, so they cannot leak into a later
    // profile that sends no WPA commands.
    EXPECT_EQ(side.collected.wpaMode, 0);
    EXPECT_TRUE(side.collected.wpaPassphrase.empty());
    const std::string shown = nm::DescribeDriverSide(side).dump();
    EXPECT_EQ(shown.find("keepers"), std::string::npos) << shown;
    EXPECT_EQ(nm::DescribeDriverSide(side)["applied"]["wpa_passphrase"], "<hidden>");
    EXPECT_EQ(nm::DescribeDriverSide(side)["applied"]["wpa_mode"], 3);

    // Despite its name the flag covers any activation with a key, so CarriesKey sets it for WPA as
    // well as for WEP.
    side.activatedWithWep = nm::CarriesKey(side.applied);
    nm::NoteDeviceState(side, nm::kDeviceFailed, nm::kReasonSupplicantDisconnect);
    ASSERT_TRUE(query(CMD_WEP_KEY_ERROR));
    EXPECT_EQ(block.data()[0], 1) << "the handshake failed: the key error";
    ASSERT_TRUE(query(CMD_CONNECTION_STATE));
    EXPECT_EQ(block.u16(0), 15);

    // No WPA command was sent since the last apply, so this one starts from the cleared values and
    // the earlier passphrase is gone from applied too.
    ASSERT_TRUE(setU16(CMD_APPLY, 0));
    EXPECT_EQ(side.applied.wpaMode, 0) << "an apply without the WPA commands is one without WPA";
    EXPECT_TRUE(side.applied.wpaPassphrase.empty());
    EXPECT_FALSE(nm::CarriesKey(side.applied));
}

} // namespace
