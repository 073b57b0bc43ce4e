// Surveyed networks from the driver's 200-byte scan entries.

#include "driver/survey_network.h"
#include "platform/byte_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using driver::SurveyNetwork;

TEST(SurveyNetworkTest, SixValuesFromAScanEntry)
{
    const struct
    {
        std::string ssid;
        uint16_t kind, channel;
        uint8_t privacy;
        bool wpa;
        uint32_t signal;
        SurveyNetwork network;
    } rows[] = {
        {"office", 1, 6, 0x10, false, 30, {"office", "AP", "6", "WEP", "75%", "00:0A:1B:2C:3D:4E"}},
        {"open", 2, 11, 0x00, false, 90, {"open", "IBSS", "11", "None", "90%", "00:0A:1B:2C:3D:4E"}},
        {"guarded", 1, 1, 0x10, true, 0, {"guarded", "AP", "1", "WPA-PSK(TKIP)", "10%", "00:0A:1B:2C:3D:4E"}},
        {"no privacy", 1, 1, 0x00, true, 300, {"no privacy", "AP", "1", "None", "100%", "00:0A:1B:2C:3D:4E"}},
        {std::string(40, 'x'),
         1,
         3,
         0,
         false,
         20,
         {std::string(32, 'x'), "AP", "3", "None", "45%", "00:0A:1B:2C:3D:4E"}},
        // Separators and bytes that are not text stay in the SSID, whole.
        {"a$b@c*d#e&f", 1, 3, 0, false, 20, {"a$b@c*d#e&f", "AP", "3", "None", "45%", "00:0A:1B:2C:3D:4E"}},
        {"\xff\xfe net",
         7,
         14,
         0x10,
         false,
         85,
         {"\xff\xfe net", "IBSS", "14", "WEP", "100%", "00:0A:1B:2C:3D:4E"}},
    };
    for (const auto& row : rows) {
        std::array<uint8_t, driver::kScanEntrySize> entry{};
        const uint8_t bssid[] = {0x00, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e};
        std::memcpy(entry.data(), bssid, 6);
        std::memcpy(entry.data() + 8, row.ssid.data(), std::min<size_t>(row.ssid.size(), 32));
        platform::PutU16(entry.data() + 40, row.kind);
        platform::PutU16(entry.data() + 44, row.channel);
        entry[54] = row.privacy;
        platform::PutU32(entry.data() + 64, row.signal);
        if (row.wpa)
            platform::PutU32(entry.data() + 78, 0x02F25000);
        EXPECT_EQ(driver::DecodeScanEntry(entry.data()), row.network) << row.ssid;
    }
    EXPECT_EQ(driver::BssidWithoutColons("00:0A:1B:2C:3D:4E"), "000A1B2C3D4E");
}

// Byte 120 tells WPA2 from WPA3; a record without it (every driver that does not fill it) reads as before.
TEST(SurveyNetworkTest, SecurityFromTheRsnByte)
{
    const struct
    {
        uint8_t privacy;
        bool wpa;
        uint8_t rsn;
        const char* security;
    } rows[] = {
        {0x10, false, 0x00, "WEP"},
        {0x10, true, 0x00, "WPA-PSK(TKIP)"},
        {0x10, false, driver::kRsnPsk, "WPA2-PSK"},
        {0x10, true, driver::kRsnPsk, "WPA2-PSK"}, // WPA and WPA2 offered: the profile uses WPA2
        {0x10, false, driver::kRsnSae, "WPA3-SAE"},
        {0x10, false, driver::kRsnPsk | driver::kRsnSae, "WPA2/WPA3"},
        {0x10, false, 0xfc, "WEP"},             // bits that mean nothing yet
        {0x10, true, 0xfd, "WPA2-PSK"},         // the same, beside PSK
        {0x00, false, driver::kRsnPsk, "None"}, // no privacy: open, whatever the byte says
        {0x00, true, driver::kRsnSae, "None"},
    };
    for (const auto& row : rows) {
        std::array<uint8_t, driver::kScanEntrySize> entry{};
        entry[54] = row.privacy;
        if (row.wpa)
            platform::PutU32(entry.data() + 78, 0x02F25000);
        driver::PutScanEntryRsn(entry.data(), row.rsn);
        EXPECT_EQ(driver::DecodeScanEntry(entry.data()).security, row.security)
            << int(row.privacy) << row.wpa << int(row.rsn);
    }
}

} // namespace
