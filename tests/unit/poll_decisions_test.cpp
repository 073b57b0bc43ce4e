// The status poll's decisions, tick by tick: first tick, decoding and survey countdowns, the adapter's
// removal and return, a new network name, and when a tray state is applied.

#include "driver/poll_decisions.h"

#include <gtest/gtest.h>

namespace {

using driver::GateMode;
using driver::PollDecisions;
using driver::TrayState;
using Action = PollDecisions::TrayAction;

// Drives PollDecisions by hand, with no driver or tray, and compares its answers with the expected
// ones. The object carries state between ticks: the current and last applied tray states, the
// first one found, the countdowns and a pending network name. Several of its questions change that
// state when asked, so the order and number of calls in a test matter as much as the answers.
TEST(PollDecisionsTest, TrayStateOfAPresentAdapter)
{
    const struct
    {
        uint16_t connection;
        bool keyError;
        bool joinsWithKey;
        TrayState state;
    } rows[] = {
        {15, false, 0, TrayState::Connected},    {15, true, 0, TrayState::Connected},
        {15, true, 1, TrayState::WepKeyError},   {15, false, 1, TrayState::Connected},
        {3, true, 1, TrayState::NotConnected},   {0, false, 0, TrayState::NotConnected},
        {16, false, 0, TrayState::NotConnected},
    };
    // A key error shows only with connection 15 and a join that uses a key: {15, true, 1} gives
    // WepKeyError, but {15, true, 0} stays Connected and {3, true, 1} stays NotConnected. The
    // match is exact, so 16 is not connected either.
    for (const auto& row : rows)
        EXPECT_EQ(driver::TrayStateFor(row.connection, row.keyError, row.joinsWithKey), row.state)
            << row.connection << " " << row.keyError << " " << row.joinsWithKey;
    EXPECT_EQ(driver::GateModeFor(TrayState::NoAdapter), GateMode::NoAdapter);
    EXPECT_EQ(driver::GateModeFor(TrayState::NotConnected), GateMode::NotConnected);
    EXPECT_EQ(driver::GateModeFor(TrayState::Connected), GateMode::Connected);
    // A key error changes the tray state only; the gate still treats the adapter as connected.
    EXPECT_EQ(driver::GateModeFor(TrayState::WepKeyError), GateMode::Connected);
}

TEST(PollDecisionsTest, FirstTickOnceAndDecodingEverySecondTickFromTheFirst)
{
    PollDecisions poll;
    EXPECT_TRUE(poll.FirstTick());
    EXPECT_FALSE(poll.FirstTick());
    // Asking is what advances the countdown, so a second call within one tick would shift the
    // rhythm.
    const bool expected[] = {true, false, true, false, true, false};
    for (bool decode : expected)
        EXPECT_EQ(poll.DecodeDue(), decode);
}

TEST(PollDecisionsTest, SurveyOnTheFirstNotConnectedTickThenEveryThirtieth)
{
    PollDecisions poll;
    poll.TrayStateFound(TrayState::Connected);
    EXPECT_FALSE(poll.SurveyDue()) << "connected ticks do not count";
    poll.TrayStateFound(TrayState::NotConnected);
    std::vector<int> surveys;
    // The count starts at the first not-connected tick: 1, then 1 + 30 = 31, 61 and 91. Ending at
    // 91 lets the fourth survey fall on the last pass.
    for (int tick = 1; tick <= 91; ++tick) {
        if (poll.SurveyDue())
            surveys.push_back(tick);
    }
    EXPECT_EQ(surveys, (std::vector<int>{1, 31, 61, 91}));
}

TEST(PollDecisionsTest, RemovalAndReturnAreHandledOnceEach)
{
    PollDecisions poll;
    EXPECT_EQ(poll.TrayStateFound(TrayState::NotConnected), Action::Apply);
    EXPECT_TRUE(poll.AdapterMissing()) << "the no-adapter state is applied";
    EXPECT_FALSE(poll.AdapterMissing()) << "and only once";
    EXPECT_EQ(poll.current(), TrayState::NoAdapter);
    EXPECT_TRUE(poll.ReturnHandlingDue()) << "the adapter is back";
    EXPECT_FALSE(poll.ReturnHandlingDue()) << "its return is handled once, even when no state was found";
    // NotConnected was already applied at the start, but the removal has since replaced it as the
    // last applied state. Without that, this call would answer Keep and the no-adapter state would
    // stay on show.
    EXPECT_EQ(poll.TrayStateFound(TrayState::NotConnected), Action::Apply) << "applied afresh after a return";
    EXPECT_EQ(poll.TrayStateFound(TrayState::NotConnected), Action::Keep);
    EXPECT_EQ(poll.TrayStateFound(TrayState::Connected), Action::Apply);
    EXPECT_EQ(poll.lastApplied(), TrayState::Connected);
}

TEST(PollDecisionsTest, ANewNetworkNameGoesThroughTheReturnHandlingThenAppliesTheConnection)
{
    PollDecisions poll;
    EXPECT_FALSE(poll.ReturnHandlingDue());
    poll.NetworkNameChanged();
    // While a new name is pending, the found state is recorded as current but not applied.
    // ReturnHandlingDue below clears the pending name, and the same state then gets Apply.
    EXPECT_EQ(poll.TrayStateFound(TrayState::Connected), Action::AwaitReturn) << "the tray waits";
    EXPECT_EQ(poll.current(), TrayState::Connected);
    EXPECT_TRUE(poll.ReturnHandlingDue());
    EXPECT_FALSE(poll.networkNameChanged());
    EXPECT_EQ(poll.TrayStateFound(TrayState::Connected), Action::Apply);
    EXPECT_FALSE(poll.ReturnHandlingDue());

    // A removal right after a new name is still noticed.
    poll.NetworkNameChanged();
    EXPECT_TRUE(poll.AdapterMissing());
}

// A driver slow under load may miss the open's deadline once; only a silence on two ticks in a row, or an
// open that no driver takes at all, is the adapter missing.
TEST(PollDecisionsTest, ASilentDriverIsMissingOnlyWhenItStaysSilent)
{
    PollDecisions absent;
    EXPECT_TRUE(absent.OpenFailed(false)) << "no driver, or a refused open";
    PollDecisions slow;
    EXPECT_FALSE(slow.OpenFailed(true)) << "one silence";
    // This call also stands for a successful open: it ends the run of silences, so the next one
    // counts as the first again.
    EXPECT_FALSE(slow.ReturnHandlingDue()) << "it answers the next tick: nothing to return from";
    EXPECT_FALSE(slow.OpenFailed(true)) << "silences with an answer between do not add up";
    EXPECT_TRUE(slow.OpenFailed(true)) << "silent again on the next tick";
    // Unlike AdapterMissing, which answers true once per removal, OpenFailed goes on answering
    // true while the silence lasts.
    EXPECT_TRUE(slow.OpenFailed(true)) << "and on every tick after";
    PollDecisions refusedAfterSilence;
    EXPECT_FALSE(refusedAfterSilence.OpenFailed(true));
    EXPECT_TRUE(refusedAfterSilence.OpenFailed(false));
}

// Whichever comes first, TrayStateFound or AdapterMissing, sets firstFound, and later findings
// leave it alone. Before either it is None.
TEST(PollDecisionsTest, TheFirstTicksFindingIsKept)
{
    PollDecisions present;
    EXPECT_EQ(present.firstFound(), TrayState::None);
    present.TrayStateFound(TrayState::Connected);
    present.TrayStateFound(TrayState::NotConnected);
    present.AdapterMissing();
    EXPECT_EQ(present.firstFound(), TrayState::Connected);
    PollDecisions missing;
    missing.AdapterMissing();
    missing.TrayStateFound(TrayState::Connected);
    EXPECT_EQ(missing.firstFound(), TrayState::NoAdapter);
}

} // namespace
