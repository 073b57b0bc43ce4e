// The ring of link-quality and signal samples behind the Status page's history: the window of five
// minutes, wrapping past its capacity, gaps, and the lowest, highest and current values.

#include "driver/signal_history.h"

#include <gtest/gtest.h>

namespace {

using driver::SignalHistory;
using driver::SignalLine;
using driver::SignalSample;

constexpr int64_t kDecodeMs = 2000;

TEST(SignalHistoryTest, KeepsTheWindowOldestFirstAndDropsWhatIsOlder)
{
    SignalHistory history;
    EXPECT_TRUE(history.window(0).empty());
    EXPECT_FALSE(history.range(SignalLine::Signal, 0).has_value());
    // Ten minutes of one sample per decoding: only the last five minutes are in the window.
    for (int i = 0; i < 300; ++i)
        history.add(i * kDecodeMs, i % 101, 100 - i % 101);
    const int64_t now = 299 * kDecodeMs;
    const auto samples = history.window(now);
    ASSERT_EQ(samples.size(), 150u);
    EXPECT_EQ(samples.front().timeMs, now - SignalHistory::kWindowMs + kDecodeMs);
    EXPECT_EQ(samples.back().timeMs, now);
    for (size_t i = 1; i < samples.size(); ++i)
        EXPECT_EQ(samples[i].timeMs - samples[i - 1].timeMs, kDecodeMs);
    // A sample exactly five minutes old has left the window; later, every sample has.
    EXPECT_EQ(history.window(now + kDecodeMs).size(), 149u);
    EXPECT_TRUE(history.window(now + SignalHistory::kWindowMs).empty());
    EXPECT_FALSE(history.range(SignalLine::LinkQuality, now + SignalHistory::kWindowMs).has_value());
}

TEST(SignalHistoryTest, WrapsPastItsCapacityKeepingTheNewest)
{
    SignalHistory history;
    const size_t total = SignalHistory::kCapacity * 2 + 7;
    // Samples closer together than the window is long: the ring, not the window, sets the limit.
    for (size_t i = 0; i < total; ++i)
        history.add(static_cast<int64_t>(i) * 100, static_cast<int>(i % 100), 50);
    EXPECT_EQ(history.size(), SignalHistory::kCapacity);
    const auto samples = history.window(static_cast<int64_t>(total) * 100);
    ASSERT_EQ(samples.size(), SignalHistory::kCapacity);
    EXPECT_EQ(samples.front().timeMs, static_cast<int64_t>(total - SignalHistory::kCapacity) * 100);
    EXPECT_EQ(samples.back().timeMs, static_cast<int64_t>(total - 1) * 100);
    EXPECT_EQ(samples.back().linkQuality, static_cast<int>((total - 1) % 100));
    for (size_t i = 1; i < samples.size(); ++i)
        EXPECT_EQ(samples[i].timeMs - samples[i - 1].timeMs, 100);
    history.clear();
    EXPECT_EQ(history.size(), 0u);
    EXPECT_TRUE(history.window(static_cast<int64_t>(total) * 100).empty());
    // A window that begins before the place where the ring starts over and ends after it comes out whole,
    // oldest first.
    for (int i = 0; i < 400; ++i)
        history.add(i * kDecodeMs, i % 101, 50);
    const int64_t now = 399 * kDecodeMs;
    const auto across = history.window(now);
    ASSERT_EQ(across.size(), 150u);
    for (size_t i = 0; i < across.size(); ++i)
        EXPECT_EQ(across[i].timeMs, now - static_cast<int64_t>(across.size() - 1 - i) * kDecodeMs);
}

TEST(SignalHistoryTest, GapsBreakTheLinesAndCountForNothing)
{
    SignalHistory history;
    history.add(0, 70, 96);
    history.addGap(2000); // the link dropped
    history.add(4000, 40, 86);
    history.addGap(6000); // the adapter went away
    const auto samples = history.window(6000);
    ASSERT_EQ(samples.size(), 4u);
    EXPECT_TRUE(samples[0].linked);
    EXPECT_FALSE(samples[1].linked);
    EXPECT_TRUE(samples[2].linked);
    EXPECT_FALSE(samples[3].linked);
    // The newest sample is a gap: there is no current value, but lowest and highest remain.
    const auto quality = history.range(SignalLine::LinkQuality, 6000);
    ASSERT_TRUE(quality.has_value());
    EXPECT_FALSE(quality->current.has_value());
    EXPECT_EQ(quality->lowest, 40);
    EXPECT_EQ(quality->highest, 70);
    // Only gaps in the window: nothing to tell.
    SignalHistory empty;
    empty.addGap(0);
    empty.addGap(2000);
    EXPECT_FALSE(empty.range(SignalLine::Signal, 2000).has_value());
}

TEST(SignalHistoryTest, LowestHighestAndCurrentOverTheWindow)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<int, int>> samples; // link quality, signal; one per decoding
        SignalLine line;
        int lowest, highest, current;
    } rows[] = {
        {"one sample", {{75, 97}}, SignalLine::LinkQuality, 75, 75, 75},
        {"one sample, signal", {{75, 97}}, SignalLine::Signal, 97, 97, 97},
        {"falling", {{90, 99}, {60, 86}, {30, 45}}, SignalLine::LinkQuality, 30, 90, 30},
        {"rising then falling", {{20, 10}, {100, 100}, {50, 55}}, SignalLine::Signal, 10, 100, 55},
        {"clamped into percent", {{-4, 150}, {10, 100}}, SignalLine::LinkQuality, 0, 10, 10},
        {"clamped signal", {{-4, 150}, {10, 99}}, SignalLine::Signal, 99, 100, 99},
    };
    for (const auto& row : rows) {
        SignalHistory history;
        int64_t t = 0;
        for (auto [quality, signal] : row.samples) {
            history.add(t, quality, signal);
            t += kDecodeMs;
        }
        const auto range = history.range(row.line, t);
        ASSERT_TRUE(range.has_value()) << row.what;
        EXPECT_EQ(range->lowest, row.lowest) << row.what;
        EXPECT_EQ(range->highest, row.highest) << row.what;
        EXPECT_EQ(range->current, row.current) << row.what;
    }
}

TEST(SignalHistoryTest, ExtremesThatLeftTheWindowNoLongerCount)
{
    SignalHistory history;
    history.add(0, 5, 10); // the walk past the thick wall
    history.add(60000, 80, 97);
    history.add(120000, 70, 96);
    const auto early = history.range(SignalLine::LinkQuality, 120000);
    ASSERT_TRUE(early.has_value());
    EXPECT_EQ(early->lowest, 5);
    const auto later = history.range(SignalLine::LinkQuality, SignalHistory::kWindowMs + 1000);
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->lowest, 70);
    EXPECT_EQ(later->highest, 80);
    EXPECT_EQ(later->current, 70);
}

} // namespace
