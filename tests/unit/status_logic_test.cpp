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
    const std::pair<int, int> rows[] = {{0, 10},    {10, 10},   {11, 25},   {15, 25},  {20, 45}, {25, 55},
                                        {30, 75},   {35, 86},   {40, 95},   {41, 96},  {55, 96}, {60, 97},
                                        {65, 98},   {66, 99},   {80, 99},   {85, 100}, {86, 86}, {90, 90},
                                        {100, 100}, {101, 100}, {150, 100}, {255, 100}};
    for (const auto& [raw, percent] : rows)
        EXPECT_EQ(SignalPercent(raw), percent) << raw;
}

TEST(StatusLogicTest, LinkQualityRingAveragesWhatItHolds)
{
    LinkQualityRing ring;
    EXPECT_EQ(ring.add(40), 40);
    EXPECT_EQ(ring.add(60), 50);
    ring.reset();
    EXPECT_EQ(ring.add(200), 176) << "clamped high";
    ring.reset();
    EXPECT_EQ(ring.add(10), 32) << "clamped low";
    ring.reset();
    for (int i = 0; i < 15; ++i)
        ring.add(100);
    EXPECT_EQ(ring.add(116), (15 * 100 + 116) >> 4);
    EXPECT_EQ(ring.add(32), (14 * 100 + 116 + 32) >> 4) << "the oldest sample makes room";
}

TEST(StatusLogicTest, LinkQualityPercent)
{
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
    for (uint16_t unchanged : {7, 11, 16, 0xffff})
        EXPECT_FALSE(ConnectionStateText(unchanged)) << unchanged;
}

} // namespace
