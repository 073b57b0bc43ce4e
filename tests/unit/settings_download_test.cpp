// The settings download against the simulated driver: order, lengths, bytes and the closing CMD_APPLY.

#include "driver/driver_channel.h"
#include "platform/byte_order.h"
#include "profiles/driver_parameters.h"
#include "profiles/profile_store.h"
#include "profiles/settings_download.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <sstream>
#include <thread>

namespace {

using nlohmann::json;
using testing_support::Sim;

// The logged exchanges, without the connection events (keys and passphrases shown, for the test's checks).
std::vector<json> Exchanges()
{
    std::vector<json> exchanges;
    for (const json& entry : testing_support::SimLog(true)) {
        // Without the connection events, the position in the result is the position of the
        // command, which lets the tests compare by index.
        if (entry.contains("name"))
            exchanges.push_back(entry);
    }
    return exchanges;
}

// One expected command. The data is lower-case hex with two digits a byte and numbers go low byte
// first, so channel 1 is length 2 and "0100". It is a std::string so that a test can put in a text
// it has computed.
struct Sent
{
    const char* name;
    int length;
    std::string data;
};

// The helpers follow a profile's way: Profile() writes it to the store, ApplyAndDownload() turns
// it into a record and sends it, ExpectSent() compares the driver's log, and JoinedStatus() waits
// for the connection. Each test starts its own SimProcess, because some need another world and one
// needs no driver at all.
class SettingsDownloadTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;

    // Runs after the test body, when a local SimProcess is already gone, and before runtime is
    // destroyed. It keeps an open adapter from reaching the next test.
    void TearDown() override { driver::CloseAdapter(); }

    // A committed active profile named name with every value the download reads, then the given ones.
    static void Profile(const std::string& name, std::initializer_list<std::pair<const char*, int>> numbers,
                        std::initializer_list<std::pair<const char*, const char*>> texts)
    {
        profiles::SetRegistryRoot("Orvex Wireless", "k9172ui");
        profiles::WriteProfileString("Profile", "ActiveProfile", name.c_str());
        const std::string section = profiles::ProfileSection(name);
        // These are the store's names and numbers, and not all go out as they stand: ConRate 0 is
        // downloaded as rate 15 (0f00), while FragThreshold 2346 (0x092a) goes out as 2a09.
        const std::pair<const char*, int> all[] = {
            {"valid", 1},           {"NetworkType", 1},
            {"ChanSel", 1},         {"ConRate", 0},
            {"Antenna", 0},         {"Atim", 0},
            {"Beacon", 100},        {"DataRetry", 8},
            {"RTSRetry", 4},        {"FragThreshold", 2346},
            {"RTSThreshold", 2346}, {"EnPowerSave", 0},
            {"PsLevel", 0},         {"PowerLevel", 0},
            {"AuthAlgorithm", 0},   {"WepKeyID", 0},
            {"KeyFormat", 1},
        };
        for (const auto& [value, number] : all)
            profiles::WriteProfileInt(section, value, number);
        // Written after the defaults, so a given number replaces the default of the same name.
        // Values that neither list names stay as an earlier call for the same profile left them.
        for (const auto& [value, number] : numbers)
            profiles::WriteProfileInt(section, value, number);
        for (const auto& [value, text] : texts)
            profiles::WriteProfileString(section, value, text);
    }

    // Applies the active profile and downloads it; what the driver received.
    static std::vector<json> ApplyAndDownload()
    {
        // The driver's log grows for as long as the simulator runs. After one WEP download of 22
        // commands this is 22, and the erase below leaves only what the new download sent.
        const size_t before = Exchanges().size();
        profiles::AdapterSettings record;
        // What applying prints is kept out of the test output. GoogleTest allows one capture at a
        // time, so it must be ended before the next one starts.
        testing::internal::CaptureStdout();
        profiles::ApplyActiveProfile(record);
        testing::internal::GetCapturedStdout();
        // This has to be an EXPECT, because an ASSERT returns without a value and this function
        // returns the log.
        EXPECT_TRUE(profiles::DownloadSettings(record).sent);
        auto exchanges = Exchanges();
        exchanges.erase(exchanges.begin(), exchanges.begin() + static_cast<std::ptrdiff_t>(before));
        return exchanges;
    }

    static void ExpectSent(const std::vector<json>& log, const std::vector<Sent>& expected)
    {
        // Stops before the loop when the counts differ, since the loop uses one index for both
        // lists. It also catches a command too many or too few.
        ASSERT_EQ(log.size(), expected.size());
        for (size_t i = 0; i < log.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(log[i]["name"], expected[i].name);
            EXPECT_EQ(log[i]["ioctl"], "SET");
            EXPECT_EQ(log[i]["length"], expected[i].length);
            EXPECT_EQ(log[i]["data"], expected[i].data);
        }
    }

    // Returns the last status seen, even when the wait ends without reaching the state, so callers
    // still have to check the fields they rely on.
    static json JoinedStatus(int state)
    {
        json status;
        testing_support::WaitUntil([&] {
            status = json::parse(Sim({"status"}).out);
            return status["connection_state"] == state;
        });
        return status;
    }
};

// A WEP profile's whole download from the store, command by command and byte by byte: what every profile
// without WPA sends.
const std::vector<Sent> kWepProfileDownload = {
    {"CMD_SSID", 10, "4d696c6c686f75736500"},
    {"CMD_NETWORK_TYPE", 2, "0100"},
    {"CMD_CHANNEL", 2, "0100"},
    {"CMD_TX_RATE", 2, "0f00"},
    {"CMD_FRAG_THRESHOLD", 2, "2a09"},
    {"CMD_RTS_THRESHOLD", 2, "2a09"},
    {"CMD_ATIM_WINDOW", 2, "0000"},
    {"CMD_BEACON_INTERVAL", 2, "6400"},
    {"CMD_DATA_RETRY", 2, "0800"},
    {"CMD_RTS_RETRY", 2, "0400"},
    {"CMD_ANTENNA", 2, "0000"},
    {"CMD_AUTH_ALGORITHM", 2, "0000"},
    {"CMD_KEY_INFO", 2, "0100"},
    {"CMD_WEP_KEY1", 6, "1a2b3c4d5e00"},
    {"CMD_WEP_KEY2", 1, "00"},
    {"CMD_WEP_KEY3", 1, "00"},
    {"CMD_WEP_KEY4", 1, "00"},
    {"CMD_PS_MODE", 2, "0000"},
    {"CMD_PS_LEVEL", 2, "0000"},
    {"CMD_WEP_KEY_ID", 2, "0000"},
    {"CMD_WEP_CONTROL", 2, "0100"},
    {"CMD_APPLY", 2, "0100"},
};

TEST_F(SettingsDownloadTest, SendsTheRecordFieldByFieldThenApplies)
{
    testing_support::SimProcess sim;
    ASSERT_TRUE(sim.ready());
    // The power level is no field set in the record below. The download takes it from the active
    // profile in the store, where 3 becomes the text "30 mw" in the result.
    profiles::WriteProfileString("Profile", "ActiveProfile", "Home");
    profiles::WriteProfileInt("Profile\\Home", "PowerLevel", 3);

    // Fields not set here keep their defaults and are still sent: the ATIM window goes out as
    // 0000, and an empty key as a single zero byte.
    profiles::AdapterSettings record;
    record.SSID = "Orchard";
    record.NetworkType = 1;
    record.Channel = 6;
    record.TxRate = 15;
    record.FragThreshold = 2346;
    // One less than the fragment threshold, so exchanging the two fields would show: 2909 against
    // 2a09.
    record.RTSThreshold = 2345;
    record.BeaconInterval = 100;
    record.DataRetry = 8;
    record.RtsRetry = 4;
    record.AntennaDvsity = 1;
    // Both bytes are non-zero, so the order is visible: 0x104 goes out as 0401.
    record.KeyInfo = 0x104;
    // The zero in the middle must not end the key. All three bytes are sent with a zero added,
    // giving length 4 and 1a002b00.
    record.Key3 = {0x1a, 0x00, 0x2b};
    record.PSLevel = 5;
    record.WepKeyID = 2;
    record.WepControl = 1;

    const auto result = profiles::DownloadSettings(record);
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.powerLevelText, "30 mw");

    const struct
    {
        const char* name;
        int length;
        const char* data;
    } expected[] = {
        {"CMD_SSID", 8, "4f72636861726400"}, {"CMD_NETWORK_TYPE", 2, "0100"},
        {"CMD_CHANNEL", 2, "0600"},          {"CMD_TX_RATE", 2, "0f00"},
        {"CMD_FRAG_THRESHOLD", 2, "2a09"},   {"CMD_RTS_THRESHOLD", 2, "2909"},
        {"CMD_ATIM_WINDOW", 2, "0000"},      {"CMD_BEACON_INTERVAL", 2, "6400"},
        {"CMD_DATA_RETRY", 2, "0800"},       {"CMD_RTS_RETRY", 2, "0400"},
        {"CMD_ANTENNA", 2, "0100"},          {"CMD_AUTH_ALGORITHM", 2, "0000"},
        {"CMD_KEY_INFO", 2, "0401"},         {"CMD_WEP_KEY1", 1, "00"},
        {"CMD_WEP_KEY2", 1, "00"},           {"CMD_WEP_KEY3", 4, "1a002b00"},
        {"CMD_WEP_KEY4", 1, "00"},           {"CMD_PS_MODE", 2, "0000"},
        {"CMD_PS_LEVEL", 2, "0500"},         {"CMD_WEP_KEY_ID", 2, "0200"},
        {"CMD_WEP_CONTROL", 2, "0100"},      {"CMD_APPLY", 2, "0100"},
    };
    const auto log = Exchanges();
    ASSERT_EQ(log.size(), std::size(expected));
    for (size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(log[i]["name"], expected[i].name);
        EXPECT_EQ(log[i]["ioctl"], "SET");
        EXPECT_EQ(log[i]["length"], expected[i].length);
        EXPECT_EQ(log[i]["data"], expected[i].data);
    }
}

TEST_F(SettingsDownloadTest, ApplyThenDownloadJoinsTheProfilesNetwork)
{
    testing_support::SimProcess sim;
    ASSERT_TRUE(sim.ready());
    // This test fills the store through the reg command and not through Profile(), so it covers
    // the way from typed values to a joined network.
    const std::string home = "HKCU\\software\\Orvex Wireless\\k9172ui\\Profile";
    const std::vector<std::vector<std::string>> adds = {
        {"add", home, "/v", "ActiveProfile", "/d", "Mill"},
        {"add", home + "\\Mill", "/v", "valid", "/t", "REG_DWORD", "/d", "1"},
        {"add", home + "\\Mill", "/v", "SSID", "/d", "Millhouse"},
        {"add", home + "\\Mill", "/v", "NetworkType", "/t", "REG_DWORD", "/d", "1"},
        {"add", home + "\\Mill", "/v", "SecurityEnable", "/t", "REG_DWORD", "/d", "1"},
        {"add", home + "\\Mill", "/v", "KeyFormat", "/t", "REG_DWORD", "/d", "1"},
        {"add", home + "\\Mill", "/v", "Key1", "/d", "1A2B3C4D5E"},
    };
    for (const auto& add : adds)
        ASSERT_EQ(testing_support::Reg(add).exitCode, 0);
    profiles::SetRegistryRoot("Orvex Wireless", "k9172ui");

    profiles::AdapterSettings record;
    testing::internal::CaptureStdout();
    profiles::ApplyActiveProfile(record);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(profiles::DownloadSettings(record).sent);

    // The dump prints one JSON object a line. Each value is kept under its name as its type
    // followed by its bytes in hex.
    std::map<std::string, std::string> key;
    std::istringstream dump(
        testing_support::Reg({"dump", "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class", "--show-secrets"})
            .out);
    for (std::string line; std::getline(dump, line);) {
        const json value = json::parse(line);
        key[value["name"]] = value["type"].get<std::string>() + " " + value["data"].get<std::string>();
    }
    // The record is stored in another form than it is sent. The SSID has no final zero here,
    // numbers are decimal text ("1" is 31, "15" is 3135), and the key is the five bytes of its ten
    // hex digits.
    EXPECT_EQ(key["SSID"], "REG_SZ 4d696c6c686f757365");
    EXPECT_EQ(key["NetworkType"], "REG_SZ 31");
    EXPECT_EQ(key["WepControl"], "REG_SZ 31");
    EXPECT_EQ(key["Key1"], "REG_BINARY 1a2b3c4d5e");
    EXPECT_EQ(key["KeyInfo"], "REG_SZ 31");
    EXPECT_EQ(key["TxRate"], "REG_SZ 3135");

    json status;
    // Joining takes time after the download, so the status is asked up to 50 times with pauses of
    // 100 ms, about five seconds. If the state is never reached, the checks below fail on the last
    // answer.
    for (int i = 0; i < 50; ++i) {
        status = json::parse(Sim({"status"}).out);
        if (status["connection_state"] == 15)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(status["connection_state"], 15);
    EXPECT_EQ(status["ssid"], "Millhouse");
    EXPECT_EQ(status["wep_key_error"], false);
}

TEST_F(SettingsDownloadTest, AWepProfileDownloadsAsItAlwaysDid)
{
    testing_support::SimProcess sim;
    ASSERT_TRUE(sim.ready());
    // The ten hex digits of Key1 become five bytes, and the driver gets them with a zero added,
    // hence length 6 in the expected list.
    Profile("Mill", {{"SecurityEnable", 1}}, {{"SSID", "Millhouse"}, {"Key1", "1a2b3c4d5e"}});
    ExpectSent(ApplyAndDownload(), kWepProfileDownload);
    const json status = JoinedStatus(15);
    EXPECT_EQ(status["ssid"], "Millhouse");
    EXPECT_EQ(status["wep_key_error"], false);
}

// A WPA profile sends the two commands beyond the catalogue before CMD_WEP_CONTROL, with WEP off; the
// passphrase is hidden in the driver's log. The WEP profile applied after it downloads as it always did and
// joins with WEP.
TEST_F(SettingsDownloadTest, AWpaProfileAddsItsModeAndPassphrase)
{
    testing_support::SimProcess sim({"--world", testing_support::WpaWorldPath()});
    ASSERT_TRUE(sim.ready());
    const std::string passphrase = "keepers of the light";
    // The passphrase is sent with a final zero: 20 characters and the zero make the length 21
    // expected below.
    const std::string passphraseHex =
        platform::ToHex(reinterpret_cast<const uint8_t*>(passphrase.data()), passphrase.size()) + "00";
    // A WEP key is given as well. It is still downloaded as in a WEP profile, and only the WEP
    // control value says that it is not used.
    Profile("Light", {{"SecurityEnable", 1}, {"WpaMode", 1}},
            {{"SSID", "Millhouse"}, {"Key1", "1a2b3c4d5e"}, {"WpaPassphrase", passphrase.c_str()}});
    std::vector<Sent> expected = kWepProfileDownload;
    // Two before the end is CMD_WEP_CONTROL, with CMD_APPLY after it, so the insertion lands just
    // before the control command. The iterator is no longer valid after the insertion, so the
    // lines below count from the new end.
    const auto control = expected.end() - 2;
    expected.insert(control, {{"CMD_WPA_MODE", 2, "0100"}, {"CMD_WPA_PASSPHRASE", 21, passphraseHex}});
    // The list now has 24 entries. The last two are still the control and the apply command, and
    // both carry 0 for a WPA profile where WEP has 1.
    expected[expected.size() - 2].data = "0000";
    expected.back().data = "0000";
    ExpectSent(ApplyAndDownload(), expected);
    // The first 20 hex digits are the ten bytes "keepers of", so a log that showed only the
    // beginning of the passphrase would fail too.
    EXPECT_EQ(Sim({"log"}).out.find(passphraseHex.substr(0, 20)), std::string::npos) << "hidden";
    EXPECT_EQ(JoinedStatus(5)["connection_state"], 5) << "a WPA profile does not join a WEP network";

    // Only the SSID changes. The mode and passphrase written above stay in the profile, so this
    // download joins the network they belong to.
    profiles::WriteProfileString(profiles::ProfileSection("Light"), "SSID", "Lighthouse");
    ApplyAndDownload();
    json status = JoinedStatus(15);
    EXPECT_EQ(status["ssid"], "Lighthouse");
    EXPECT_EQ(status["wep_key_error"], false);

    // This makes Mill the active profile, which has no WpaMode. The exact list of 22 commands
    // shows that nothing of the WPA profile is carried over.
    Profile("Mill", {{"SecurityEnable", 1}}, {{"SSID", "Millhouse"}, {"Key1", "1a2b3c4d5e"}});
    ExpectSent(ApplyAndDownload(), kWepProfileDownload);
    status = JoinedStatus(15);
    EXPECT_EQ(status["ssid"], "Millhouse");
    EXPECT_EQ(status["wep_key_error"], false) << "WEP, not WPA";
}

// Through the real download: the right passphrase joins, a wrong one is the key error, and a WPA3-only
// network refuses a WPA2 profile at authentication.
TEST_F(SettingsDownloadTest, WpaJoinsRightWrongAndRefused)
{
    testing_support::SimProcess sim({"--world", testing_support::WpaWorldPath()});
    ASSERT_TRUE(sim.ready());
    // A wrong passphrase still reaches state 15 and shows only in the key error flag, while the
    // refused profile stops at state 5 without that flag. Each row therefore states both.
    const struct
    {
        const char* ssid;
        int mode;
        const char* passphrase;
        int state;
        bool keyError;
    } rows[] = {
        {"Tidewater", 2, "spring tide 2024", 15, false},
        {"Tidewater", 2, "spring tide 2025", 15, true},
        {"Tidewater", 1, "spring tide 2024", 5, false},
        {"Quayside", 1, "either tide will do", 15, false},
        {"Lighthouse", 3, "keepers of the light", 15, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.ssid) + " " + row.passphrase);
        // All rows use one profile name, so each row has to write every value that differs between
        // them: the mode, the SSID and the passphrase.
        Profile("Sea", {{"SecurityEnable", 1}, {"WpaMode", row.mode}},
                {{"SSID", row.ssid}, {"WpaPassphrase", row.passphrase}});
        ApplyAndDownload();
        const json status = JoinedStatus(row.state);
        EXPECT_EQ(status["connection_state"], row.state);
        EXPECT_EQ(status["wep_key_error"], row.keyError);
    }
}

TEST_F(SettingsDownloadTest, NoAdapterSendsNothing)
{
    // No simulator is started in this test, so there is no driver to reach. The result then
    // carries no power level text either.
    const auto result = profiles::DownloadSettings(profiles::AdapterSettings{});
    EXPECT_FALSE(result.sent);
    EXPECT_FALSE(result.powerLevelText);
}

TEST_F(SettingsDownloadTest, PowerLevelTexts)
{
    // The position in the list is the level, 0 to 5. A level on either side of that range has no
    // text, which the last two checks show with 6 and -1.
    const char* texts[] = {"1 mw", "5 mw", "20 mw", "30 mw", "50 mw", "100 mw"};
    for (int level = 0; level < 6; ++level)
        EXPECT_EQ(profiles::PowerLevelText(level), texts[level]);
    EXPECT_FALSE(profiles::PowerLevelText(6));
    EXPECT_FALSE(profiles::PowerLevelText(-1));
}

} // namespace
