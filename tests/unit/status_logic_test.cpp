// The status poll's arithmetic: signal table, link-quality ring and percentage, state texts, survey entries.

#include "driver/status_logic.h"
#include "platform/device_channel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using namespace driver;

TEST(StatusLogicTest, SignalTable)
{
    // The percentages climb in steps up to raw 85, which gives 100. From 86 the rows expect the
    // raw value itself, so 86 shows 86 and 255 stays 255: no limit of 100 is applied here.
    const std::pair<int, int> rows[] = {
        {0, 10},  {10, 10}, {11, 25}, {15, 25}, {20, 45}, {25, 55},  {30, 75}, {35, 86}, {40, 95},  {41, 96},
        {55, 96}, {60, 97}, {65, 98}, {66, 99}, {80, 99}, {85, 100}, {86, 86}, {90, 90}, {255, 255}};
    for (const auto& [raw, percent] : rows)
        EXPECT_EQ(SignalPercent(raw), percent) << raw;
}

TEST(StatusLogicTest, LinkQualityRingAveragesWhatItHolds)
{
    LinkQualityRing ring;
    EXPECT_EQ(ring.add(40), 40);
    EXPECT_EQ(ring.add(60), 50);
    // Without the reset the next sample would be averaged with 40 and 60 and stay inside the
    // limits: (40 + 60 + 200) / 3 = 100.
    ring.reset();
    EXPECT_EQ(ring.add(200), 176) << "clamped high";
    ring.reset();
    EXPECT_EQ(ring.add(10), 32) << "clamped low";
    ring.reset();
    // Fifteen samples leave one free place. The next one fills the ring at 16, where the shift by
    // 4 divides by the number held: 1616 >> 4 = 101.
    for (int i = 0; i < 15; ++i)
        ring.add(100);
    EXPECT_EQ(ring.add(116), (15 * 100 + 116) >> 4);
    // The sum is now 1548 and the shift drops the fraction: 96, not 96.75.
    EXPECT_EQ(ring.add(32), (14 * 100 + 116 + 32) >> 4) << "the oldest sample makes room";
}

TEST(StatusLogicTest, LinkQualityPercent)
{
    // The rows follow from half the sum of average and raw signal, less 5: (100 + 60) / 2 - 5 =
    // 75. A result below 51, other than 0, loses another 15: 40 and 40 give 35, then 20.
    const struct
    {
        int average, signal, shown;
    } rows[] = {
        {100, 60, 75},                 // 80 - 5
        {176, 255, 100}, {60, 60, 55}, // from 51 to 100 it stays
        {56, 56, 51},    {40, 40, 20}, // 35 - 15
        {32, 32, 12},                  // 27 - 15
        {32, 0, 0},                    // 11 - 15 would be negative
        {10, 0, 0},                    // 0 stays 0
        {0, 0, 100},                   // 0 - 5 wraps as an unsigned number: above 100
    };
    for (const auto& row : rows)
        EXPECT_EQ(LinkQualityPercent(row.average, row.signal), row.shown) << row.average << "+" << row.signal;
}

TEST(StatusLogicTest, ConnectionStateTexts)
{
    EXPECT_EQ(ConnectionStateText(0), "not connected");
    EXPECT_EQ(ConnectionStateText(12), "start IBSS succeeded");
    EXPECT_EQ(ConnectionStateText(15), "Connected to ");
    // States without a text give a result that tests false, not an empty text, so a caller can
    // tell them apart and keep what it was showing.
    for (uint16_t unchanged : {7, 11, 16, 0xffff})
        EXPECT_FALSE(ConnectionStateText(unchanged)) << unchanged;
}

TEST(StatusLogicTest, SurveyEntries)
{
    // An entry reads ssid$kind@channel*security#signal%&bssid. The signal goes through the table
    // first, so 30 shows as 75, and is then cut to a byte: 300 shows as 300 - 256 = 44.
    const struct
    {
        std::string ssid;
        uint16_t kind, channel;
        uint8_t privacy;
        bool wpa;
        uint32_t signal;
        std::string entry;
    } rows[] = {
        {"office", 1, 6, 0x10, false, 30, "office$AP@6*WEP#75%&00:0A:1B:2C:3D:4E"},
        {"open", 2, 11, 0x00, false, 90, "open$IBSS@11*None#90%&00:0A:1B:2C:3D:4E"},
        {"guarded", 1, 1, 0x10, true, 0, "guarded$AP@1*WPA-PSK(TKIP)#10%&00:0A:1B:2C:3D:4E"},
        {"marker without privacy", 1, 1, 0x00, true, 300,
         "marker without privacy$AP@1*None#44%&00:0A:1B:2C:3D:4E"},
        {std::string(40, 'x'), 1, 3, 0, false, 20, std::string(32, 'x') + "$AP@3*None#45%&00:0A:1B:2C:3D:4E"},
    };
    for (const auto& row : rows) {
        std::array<uint8_t, kScanEntrySize> entry{};
        const uint8_t bssid[] = {0x00, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e};
        std::memcpy(entry.data(), bssid, 6);
        // A 40-letter SSID fills the 32 bytes and leaves no zero behind it, so the reader has to
        // stop at the field's length.
        std::memcpy(entry.data() + 8, row.ssid.data(), std::min<size_t>(row.ssid.size(), 32));
        platform::PutU16(entry.data() + 40, row.kind);
        platform::PutU16(entry.data() + 44, row.channel);
        entry[54] = row.privacy;
        platform::PutU32(entry.data() + 64, row.signal);
        if (row.wpa)
            platform::PutU32(entry.data() + 78, 0x02F25000);
        EXPECT_EQ(SurveyEntry(entry.data()), row.entry);
    }
}

TEST(StatusLogicTest, SurveyListHoldsNoMoreThanTheBlockWhateverTheCountClaims)
{
    const struct
    {
        uint32_t count;
        size_t listed;
    } rows[] = {{0, 0}, {1, 1}, {15, 15}, {16, 15}, {0x80000000, 15}, {0xffffffff, 15}};
    for (const auto& row : rows) {
        DriverCommandBlock reply;
        reply.setU32(0, row.count);
        // Fifteen records are written whatever the count says, so a shorter list proves that the
        // count was obeyed.
        for (size_t i = 0; i < 15; ++i)
            std::memset(reply.data() + 4 + i * kScanEntrySize + 8, 'a' + static_cast<int>(i), 3);
        const auto entries = SurveyEntries(reply);
        ASSERT_EQ(entries.size(), row.listed) << row.count;
        if (!entries.empty()) {
            // The SSID tells which record came last: a count of 16 lists 15, and 'a' + 14 makes it
            // "ooo$".
            EXPECT_EQ(entries.back().substr(0, 4), std::string(3, static_cast<char>('a' + row.listed - 1)) + "$");
        }
    }
}

// A network may name itself with the separators of an entry: the columns still come from the record.
TEST(StatusLogicTest, SurveyEntryReadsBackWhateverTheSsidHolds)
{
    // The second SSID imitates a whole entry, so a split at the first separators would return AP
    // and 1 instead of IBSS and 11. It is 36 bytes long and loses four when copied, hence the
    // substr() below.
    for (const std::string ssid : {"plain", "Free$AP@1*None#99%&00:00:00:00:00:00", "$@*#&", "", "a&b#c*d@e$f"}) {
        std::array<uint8_t, kScanEntrySize> entry{};
        const uint8_t bssid[] = {0x00, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e};
        std::memcpy(entry.data(), bssid, 6);
        std::memcpy(entry.data() + 8, ssid.data(), std::min<size_t>(ssid.size(), 32));
        platform::PutU16(entry.data() + 40, 2);
        platform::PutU16(entry.data() + 44, 11);
        entry[54] = 0x10;
        platform::PutU32(entry.data() + 64, 30);
        const SurveyFields fields = SplitSurveyEntry(SurveyEntry(entry.data()));
        EXPECT_EQ(fields.ssid, ssid.substr(0, 32));
        EXPECT_EQ(fields.kind, "IBSS") << ssid;
        EXPECT_EQ(fields.channel, "11") << ssid;
        EXPECT_EQ(fields.security, "WEP") << ssid;
        EXPECT_EQ(fields.signal, "75%") << ssid;
        EXPECT_EQ(fields.bssid, "00:0A:1B:2C:3D:4E") << ssid;
    }
}

} // namespace
