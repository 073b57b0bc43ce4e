// The settings download against the simulated driver: order, lengths, bytes and the closing CMD_APPLY.

#include "adapter/driver_channel.h"
#include "adapter/settings_download.h"
#include "profiles/profile_store.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

namespace {

using nlohmann::json;
using testing_support::Sim;

std::vector<json> Exchanges()
{
    std::vector<json> lines;
    std::istringstream in(Sim({"log"}).out);
    for (std::string line; std::getline(in, line);) {
        json entry = json::parse(line);
        if (entry.contains("name"))
            lines.push_back(entry);
    }
    return lines;
}

class SettingsDownloadTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;

    void TearDown() override { adapter::CloseAdapter(); }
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

    const auto result = adapter::DownloadSettings(record);
    EXPECT_TRUE(result.sent);
    EXPECT_EQ(result.powerLevelText, "30 mw");

    const struct
    {
        const char* name;
        int length;
        const char* data;
    } expected[] = {
        {"CMD_SSID", 8, "4f72636861726400"},
        {"CMD_NETWORK_TYPE", 2, "0100"},
        {"CMD_CHANNEL", 2, "0600"},
        {"CMD_TX_RATE", 2, "0f00"},
        {"CMD_FRAG_THRESHOLD", 2, "2a09"},
        {"CMD_RTS_THRESHOLD", 2, "2909"},
        {"CMD_ATIM_WINDOW", 2, "0000"},
        {"CMD_BEACON_INTERVAL", 2, "6400"},
        {"CMD_DATA_RETRY", 2, "0800"},
        {"CMD_RTS_RETRY", 2, "0400"},
        {"CMD_ANTENNA", 2, "0100"},
        {"CMD_AUTH_ALGORITHM", 2, "0000"},
        {"CMD_KEY_INFO", 2, "0401"},
        {"CMD_WEP_KEY1", 1, "00"},
        {"CMD_WEP_KEY2", 1, "00"},
        {"CMD_WEP_KEY3", 4, "1a002b00"},
        {"CMD_WEP_KEY4", 1, "00"},
        {"CMD_PS_MODE", 2, "0000"},
        {"CMD_PS_LEVEL", 2, "0500"},
        {"CMD_WEP_KEY_ID", 2, "0200"},
        {"CMD_WEP_CONTROL", 2, "0100"},
        {"CMD_APPLY", 2, "0100"},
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

TEST_F(SettingsDownloadTest, NoAdapterSendsNothing)
{
    const auto result = adapter::DownloadSettings(profiles::AdapterSettings {});
    EXPECT_FALSE(result.sent);
    EXPECT_FALSE(result.powerLevelText);
}

TEST_F(SettingsDownloadTest, PowerLevelTexts)
{
    const char* texts[] = {"1 mw", "5 mw", "20 mw", "30 mw", "50 mw", "100 mw"};
    for (int level = 0; level < 6; ++level)
        EXPECT_EQ(adapter::PowerLevelText(level), texts[level]);
    EXPECT_FALSE(adapter::PowerLevelText(6));
    EXPECT_FALSE(adapter::PowerLevelText(-1));
}

} // namespace
