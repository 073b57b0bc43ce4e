// The Link Test page's counts, progress and texts, fed made-up results: a table of tests, each checked
// after every result and at its end.

#include "echo/link_test_statistics.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace echo;

EchoResult Reply(uint32_t ms)
{
    return EchoResult{kEchoReply, ms};
}

// The 0 is a placeholder, not a measured time. It must not reach the minimum or the average: a
// timeout followed by 20 and 30 ms gives 20 and 25.
EchoResult Timeout()
{
    return EchoResult{kEchoTimeout, 0};
}

// The texts as one line each, so that a failure shows them side by side.
std::vector<std::string> Lines(const LinkTestTexts& texts)
{
    // An absent text is not the same as an empty one, so it gets a marker of its own and a mix-up
    // of the two shows as a failure.
    const auto shown = [](const std::optional<std::string>& text) { return text.value_or("(unchanged)"); };
    return {"minimum " + texts.minimum,         "maximum " + texts.maximum, "average " + texts.average,
            "timeout " + shown(texts.timeouts), "sent " + texts.sent,       "received " + texts.received,
            "lost " + shown(texts.lost)};
}

struct TestRow
{
    const char* name;
    uint32_t cycles;
    uint32_t packetsPerCycle;
    std::vector<EchoResult> results;
    // This list and the next hold one entry per result, so their lengths must equal that of
    // results.
    std::vector<int> progress;        // after each result
    std::vector<uint64_t> cyclesDone; // after each result
    LinkTestTexts running;            // after the last result
    // Final texts put two spaces before the unit where running ones put one. They can differ in
    // wording too: an average of 0 reads "0 ms" while running and "Less than 1 ms" at the end.
    LinkTestTexts final;
};

void PrintTo(const TestRow& row, std::ostream* out)
{
    *out << row.name;
}

class LinkTestStatisticsTest : public ::testing::TestWithParam<TestRow>
{
};

TEST_P(LinkTestStatisticsTest, CountsProgressAndTexts)
{
    const TestRow& row = GetParam();
    LinkTestStatistics statistics;
    statistics.Begin(row.cycles, row.packetsPerCycle);
    std::vector<int> progress;
    std::vector<uint64_t> cyclesDone;
    for (const EchoResult& result : row.results) {
        const uint64_t before = statistics.CyclesCompleted();
        const bool cycleEnded = statistics.Add(result);
        // Add must return true exactly when its result completes a cycle, so the answer is held
        // against the change in the count.
        EXPECT_EQ(cycleEnded, statistics.CyclesCompleted() == before + 1);
        progress.push_back(statistics.Progress());
        cyclesDone.push_back(statistics.CyclesCompleted());
    }
    EXPECT_EQ(progress, row.progress);
    EXPECT_EQ(cyclesDone, row.cyclesDone);
    // Both sets of texts are taken from the same state, the running ones first, so a stopped test
    // needs no extra call before its final texts.
    EXPECT_EQ(Lines(statistics.RunningTexts()), Lines(row.running));
    EXPECT_EQ(Lines(statistics.FinalTexts()), Lines(row.final));
}

// Five cycles of three packets. The parentheses ask for fifteen copies of one result; braces would
// not.
const std::vector<EchoResult> kFifteenReplies(15, EchoResult{kEchoReply, 5});

// Percentages and averages are rounded down: 1 of 15 results is 6.67 and shows 6, and 12, 4, 30
// and 8 ms average 13.5 and show 13. Progress is measured against the whole test, the timeout
// share against the results so far: stopped after 3 of 10 packets with one lost, they are 30 and
// 33%. The average covers replies only.
INSTANTIATE_TEST_SUITE_P(
    Tests, LinkTestStatisticsTest,
    ::testing::Values(
        TestRow{"ThreePacketsFiveCycles",
                5,
                3,
                kFifteenReplies,
                {6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73, 80, 86, 93, 100},
                {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5},
                {"5 ms", "5 ms", "5 ms", "0%", "15 packets", "15 packets", "0 packets"},
                {"5  ms", "5  ms", "5  ms", "0%", "15  packets", "15  packets", "0  packets"}},
        TestRow{
            "OneReplyOfZeroMs",
            1,
            1,
            {Reply(0)},
            {100},
            {1},
            {"Less than 1 ms", "0 ms", "0 ms", "0%", "1 packets", "1 packets", "0 packets"},
            {"Less than 1 ms", "0  ms", "Less than 1 ms", "0%", "1  packets", "1  packets", "0  packets"}},
        TestRow{"TimeoutThenTwentyAndThirty",
                1,
                3,
                {Timeout(), Reply(20), Reply(30)},
                {33, 66, 100},
                {0, 0, 1},
                {"20 ms", "30 ms", "25 ms", "33%", "3 packets", "2 packets", "1 packets"},
                {"20  ms", "30  ms", "25  ms", "33%", "3  packets", "2  packets", "1  packets"}},
        // No round trip was measured: no time is shown.
        TestRow{"AllTimeOut",
                2,
                2,
                {Timeout(), Timeout(), Timeout(), Timeout()},
                {25, 50, 75, 100},
                {0, 1, 1, 2},
                {"", "", "", "100%", "4 packets", "0 packets", "4 packets"},
                {"", "", "", "100%", "4  packets", "0  packets", "4  packets"}},
        // The test is stopped after the first packet of cycle 2: the texts cover the results so far.
        TestRow{"StoppedInCycleTwoOfFive",
                5,
                2,
                {Reply(7), Reply(3), Timeout()},
                {10, 20, 30},
                {0, 1, 1},
                {"3 ms", "7 ms", "5 ms", "33%", "3 packets", "2 packets", "1 packets"},
                {"3  ms", "7  ms", "5  ms", "33%", "3  packets", "2  packets", "1  packets"}},
        TestRow{"LaterRepliesMoveMinimumAndMaximum",
                1,
                4,
                {Reply(12), Reply(4), Reply(30), Reply(8)},
                {25, 50, 75, 100},
                {0, 0, 0, 1},
                {"4 ms", "30 ms", "13 ms", "0%", "4 packets", "4 packets", "0 packets"},
                {"4  ms", "30  ms", "13  ms", "0%", "4  packets", "4  packets", "0  packets"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkTestStatistics, NothingCountedShowsNoTimeAndLeavesTheTimeoutAndLostTexts)
{
    LinkTestStatistics statistics;
    statistics.Begin(5, 3);
    EXPECT_EQ(statistics.Progress(), 0);
    // With no results there is no share to work out, so the timeout and lost texts are absent, not
    // "0%" and "0  packets". The sent and received counts are still given.
    EXPECT_EQ(Lines(statistics.FinalTexts()),
              Lines({"", "", "", std::nullopt, "0  packets", "0  packets", std::nullopt}));
}

TEST(LinkTestStatistics, ANewTestCountsFromZero)
{
    LinkTestStatistics statistics;
    statistics.Begin(5, 2);
    for (const EchoResult& result : {Reply(7), Reply(3), Timeout()})
        statistics.Add(result);
    // Begin is called in the middle of a test, after three of ten results. Anything left over
    // would show below: the old minimum of 3 ms, the lost packet or the finished cycle.
    statistics.Begin(1, 1);
    // One cycle of one packet is complete with its first result, so Add returns true at once.
    EXPECT_TRUE(statistics.Add(Reply(40)));
    EXPECT_EQ(statistics.CyclesCompleted(), 1U);
    EXPECT_EQ(statistics.Progress(), 100);
    EXPECT_EQ(Lines(statistics.FinalTexts()),
              Lines({"40  ms", "40  ms", "40  ms", "0%", "1  packets", "1  packets", "0  packets"}));
}

// A continuous test is 864000 cycles; at 100 packets a cycle, results x 100 passes 32 bits after 43 million
// results, and so does the sum of round trips long before that.
TEST(LinkTestStatistics, AContinuousTestPastFortyThreeMillionResults)
{
    constexpr uint32_t kContinuous = 864000;
    // Just past the limit: 2 to the power 32 divided by 100 is about 42.9 million.
    constexpr uint64_t kResults = 45'000'000;
    LinkTestStatistics replies;
    replies.Begin(kContinuous, 100);
    LinkTestStatistics timeouts;
    timeouts.Begin(kContinuous, 100);
    for (uint64_t i = 0; i < kResults; ++i) {
        // At 1000 ms each, the sum of times passes 32 bits after about 4.3 million replies and
        // ends at 45 billion.
        replies.Add(Reply(1000));
        timeouts.Add(Timeout());
    }
    // The whole test is 86.4 million packets, and 45 million of them are 52.08 percent, rounded
    // down to 52. A product cut to 32 bits would give a far smaller figure.
    EXPECT_EQ(replies.Progress(), 52);
    EXPECT_EQ(replies.CyclesCompleted(), 450'000U);
    const LinkTestTexts answered = replies.RunningTexts();
    // All round trips are equal, so the average must come out at exactly 1000; a sum that had
    // wrapped would pull it down.
    EXPECT_EQ(answered.average, "1000 ms");
    EXPECT_EQ(answered.sent, "45000000 packets");
    EXPECT_EQ(timeouts.Progress(), 52);
    // The share of timeouts multiplies by 100 as well, so it is checked with a count that is just
    // as large.
    EXPECT_EQ(timeouts.FinalTexts().timeouts, "100%");
    EXPECT_EQ(timeouts.FinalTexts().lost, "45000000  packets");
}

} // namespace
