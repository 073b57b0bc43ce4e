// The settings download against the simulated driver: order, lengths, bytes and the closing CMD_APPLY.

#include "driver/driver_channel.h"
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

// The logged exchanges, without the connection events.
std::vector<json> Exchanges()
{
    std::vector<json> exchanges;
    for (const json& entry : testing_support::SimLog()) {
        if (entry.contains("name"))
            exchanges.push_back(entry);
    }
    return exchanges;
}

class SettingsDownloadTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;

    void TearDown() override { driver::CloseAdapter(); }
};

TEST_F(SettingsDownloadTest, SendsTheRecordFieldByFieldThenApplies)
{
    testing_support::SimProcess sim;
    ASSERT_TRUE(sim.ready());
    profiles::WriteProfileString("Profile", "ActiveProfile", "Home");
    profiles::WriteProfileInt("Profile\\Home", "PowerLevel", 3);

    profiles::AdapterSettings record;
    record.SSID = "Orchard";
    record.NetworkType = 1;
    record.Channel = 6;
    record.TxRate = 15;
    record.FragThreshold = 2346;
    record.RTSThreshold = 2345;
    record.BeaconInterval = 100;
    record.DataRetry = 8;
    record.RtsRetry = 4;
    record.AntennaDvsity = 1;
    record.KeyInfo = 0x104;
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

    std::map<std::string, std::string> key;
    std::istringstream dump(
        testing_support::Reg({"dump", "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Class", "--show-secrets"})
            .out);
    for (std::string line; std::getline(dump, line);) {
        const json value = json::parse(line);
        key[value["name"]] = value["type"].get<std::string>() + " " + value["data"].get<std::string>();
    }
    EXPECT_EQ(key["SSID"], "REG_SZ 4d696c6c686f757365");
    EXPECT_EQ(key["NetworkType"], "REG_SZ 31");
    EXPECT_EQ(key["WepControl"], "REG_SZ 31");
    EXPECT_EQ(key["Key1"], "REG_BINARY 1a2b3c4d5e");
    EXPECT_EQ(key["KeyInfo"], "REG_SZ 31");
    EXPECT_EQ(key["TxRate"], "REG_SZ 3135");

    json status;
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

TEST_F(SettingsDownloadTest, NoAdapterSendsNothing)
{
    const auto result = profiles::DownloadSettings(profiles::AdapterSettings{});
    EXPECT_FALSE(result.sent);
    EXPECT_FALSE(result.powerLevelText);
}

TEST_F(SettingsDownloadTest, PowerLevelTexts)
{
    const char* texts[] = {"1 mw", "5 mw", "20 mw", "30 mw", "50 mw", "100 mw"};
    for (int level = 0; level < 6; ++level)
        EXPECT_EQ(profiles::PowerLevelText(level), texts[level]);
    EXPECT_FALSE(profiles::PowerLevelText(6));
    EXPECT_FALSE(profiles::PowerLevelText(-1));
}

} // namespace
