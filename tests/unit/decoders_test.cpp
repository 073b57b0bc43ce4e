// Texts made from the driver's replies.

#include "driver/decoders.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace driver;

// Fills driver replies by hand and checks the texts, names and channel ranges the decoders make
// from them. The tables mix ordinary values with ones at or past a limit, and where a row needs a
// reply it builds a new block, so nothing is left over from the row before.
TEST(DecodersTest, VersionTexts)
{
    DriverCommandBlock reply;
    // Writes the words 0x1a, 0x2a, 0x3a and 0x4a at offsets 0, 2, 4 and 6. The text shows them in
    // hexadecimal with the last word first.
    for (int i = 0; i < 4; ++i)
        reply.setU16(static_cast<uint32_t>(2 * i), static_cast<uint16_t>(0x10 * (i + 1) + 0xa));
    EXPECT_EQ(DriverVersionText(reply), "4a.3a.2a.1a");
    // The firmware version is four single bytes, shown in decimal and again last first.
    const uint8_t firmware[] = {1, 2, 30, 200};
    std::memcpy(reply.data(), firmware, 4);
    EXPECT_EQ(FirmwareVersionText(reply), "200.30.2.1");
}

TEST(DecodersTest, HardwareIdNamesOnlyTheSupportedChip)
{
    const struct
    {
        // Ids 0 to 3 carry the name and 4 is the first without it. 0x100 shows that the whole
        // number counts, as its low byte alone would pass for 0.
        uint32_t id;
        bool named;
    } rows[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {0x100, false}, {0xffffffff, false}};
    for (const auto& row : rows) {
        DriverCommandBlock reply;
        reply.setU32(0, row.id);
        const auto text = HardwareIdText(reply);
        EXPECT_EQ(text.has_value(), row.named) << row.id;
        if (text) {
            EXPECT_EQ(*text, "Zem K9172A");
        }
    }
}

TEST(DecodersTest, SsidReadsExactlyItsLengthAndNeverPastThirtyTwo)
{
    const struct
    {
        uint32_t length;
        std::string expected;
    } rows[] = {
        {0, ""},
        {5, "ABCDE"},
        {32, std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")},
        {3204, std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")},
        {0xffffffff, std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345")},
    };
    for (const auto& row : rows) {
        DriverCommandBlock reply;
        // All 36 characters are put in the block, so a length taken at its word would bring "6789"
        // into the text after the 32nd.
        std::memcpy(reply.data(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 36);
        reply.setLength(row.length);
        EXPECT_EQ(SsidText(reply), row.expected) << row.length;
    }
    DriverCommandBlock withZero;
    std::memcpy(withZero.data(), "A\0B", 3);
    withZero.setLength(3);
    EXPECT_EQ(SsidText(withZero), std::string("A\0B", 3)) << "the driver's bytes, not a C string";
}

TEST(DecodersTest, MacAndRateTexts)
{
    const uint8_t mac[] = {0x00, 0x0a, 0x91, 0x72, 0xa0, 0xff};
    EXPECT_EQ(MacText(mac), "00:0A:91:72:A0:FF");
    const struct
    {
        // 0x108 gives the same text as 8, so the high byte must be ignored; 5 names no rate and
        // falls back to AutoRate.
        uint16_t rate;
        const char* text;
    } rows[] = {{1, "1 Mbps"},    {2, "2 Mbps"},   {3, "1/2 Mbps"},    {4, "5.5 Mbps"}, {8, "11 Mbps"},
                {15, "AutoRate"}, {0, "AutoRate"}, {0x108, "11 Mbps"}, {5, "AutoRate"}};
    for (const auto& row : rows)
        EXPECT_EQ(RateText(row.rate), row.text) << row.rate;
}

TEST(DecodersTest, RegionCodeChoosesTheChannelsOffered)
{
    const struct
    {
        uint16_t code;
        std::optional<ChannelRange> range;
    } rows[] = {
        {0, std::nullopt},          {1, ChannelRange{1, 11, 6}},  {2, ChannelRange{1, 13, 6}},
        {3, ChannelRange{10, 11, 0}}, {4, ChannelRange{10, 13, 0}}, {5, ChannelRange{14, 14, 0}},
        {6, ChannelRange{1, 14, 6}},  {7, std::nullopt},          {0xffff, std::nullopt},
    };
    for (const auto& row : rows) {
        DriverCommandBlock reply;
        // The upper half is filler that RegionCode must drop: for code 1 the word is 0xabcd0001
        // and the result 1.
        reply.setU32(0, 0xabcd0000U | row.code);
        ASSERT_EQ(RegionCode(reply), row.code);
        const auto range = RegionChannels(RegionCode(reply));
        // Has to stop the test on a mismatch, because the lines below read row.range whenever
        // range is set.
        ASSERT_EQ(range.has_value(), row.range.has_value()) << row.code;
        if (range) {
            EXPECT_EQ(range->first, row.range->first) << row.code;
            EXPECT_EQ(range->last, row.range->last) << row.code;
            EXPECT_EQ(range->adHocIndex, row.range->adHocIndex) << row.code;
        }
    }
}

} // namespace
