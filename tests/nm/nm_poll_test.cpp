// The utility's own poll against k9172nm while NetworkManager goes away and comes back: no adapter while it
// is gone, then the adapter's return handled once, which applies the active profile at most once.

#include "profiles/profile_store.h"
#include "tests/nm/nm_driver_process.h"
#include "tests/nm/nm_stand_in.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/sheet_fixture.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

using namespace testing_support;
using driver::TrayState;

// Ticks the poll until the sheet's tray state is the one asked for.
bool TickUntil(SheetFixture& fixture, TrayState state)
{
    return WaitUntil(
        [&] {
            fixture.Tick();
            return fixture.sheet().state().trayState == state;
        },
        20000);
}

size_t Activations(NmStandIn& nm)
{
    return nm.calls(nm::kManager, "AddAndActivateConnection").size() +
           nm.calls(nm::kManager, "ActivateConnection").size();
}

TEST(NmPollTest, NetworkManagerGoneIsNoAdapterAndItsReturnIsHandledOnce)
{
    SheetFixture fixture(false);
    NmStandIn nm;
    ASSERT_TRUE(nm.ok()) << nm.diagnostics();
    NmDriverProcess k9172nm;
    ASSERT_TRUE(k9172nm.waitForAdapter()) << k9172nm.output();
    CommitProfile("Home", {{"NetworkType", 1}}, {{"SSID", "Orchard"}});
    profiles::WriteProfileString("Profile", "ActiveProfile", "Home");

    fixture.MakeSheet();
    ASSERT_TRUE(TickUntil(fixture, TrayState::Connected));
    fixture.Tick(4);

    // The mock starts again with a fresh world and call log: what it is asked from then on is the return's.
    nm.stopMock();
    EXPECT_TRUE(TickUntil(fixture, TrayState::NoAdapter));
    ASSERT_TRUE(nm.startMock());
    EXPECT_TRUE(TickUntil(fixture, TrayState::Connected));
    fixture.Tick(6);
    // The return's apply leaves a link that NetworkManager brought back up on the profile's network as it is
    // (the adapter parameter key holds the profile); one that is not up yet is applied once.
    EXPECT_LE(Activations(nm), 1u) << "at most one apply after the return";
    EXPECT_FALSE(WaitUntil(
        [&] {
            fixture.Tick();
            return Activations(nm) > 1;
        },
        3000))
        << "and no more";
    EXPECT_EQ(fixture.sheet().state().trayState, TrayState::Connected);
    EXPECT_TRUE(k9172nm.running());
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
