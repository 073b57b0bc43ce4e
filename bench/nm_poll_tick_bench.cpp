// One status-poll tick against k9172nm (the driver played over NetworkManager, here python3-dbusmock's
// NetworkManager on a private bus) beside the same tick against k9172sim, in one run.

#include "tests/nm/nm_driver_process.h"
#include "tests/nm/nm_stand_in.h"
#include "tests/support/sheet_fixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Ticks until the sheet shows the adapter connected (the first connection's return handling included).
bool TickUntilConnected(testing_support::SheetFixture& fixture)
{
    return testing_support::WaitUntil(
        [&] {
            fixture.Tick();
            return fixture.sheet().state().trayState == driver::TrayState::Connected;
        },
        20000);
}

void PollTickSimulator(benchmark::State& state)
{
    testing_support::SheetFixture fixture;
    testing_support::WaitForSimState(15);
    fixture.MakeSheet();
    if (!TickUntilConnected(fixture))
        state.SkipWithError("the simulator did not connect");
    for (auto _ : state)
        fixture.Tick();
}

void PollTickNetworkManager(benchmark::State& state)
{
    testing_support::SheetFixture fixture(false);
    testing_support::NmStandIn nm;
    testing_support::NmDriverProcess k9172nm;
    if (!nm.ok() || !k9172nm.waitForAdapter()) {
        state.SkipWithError("k9172nm or its NetworkManager did not start");
        return;
    }
    fixture.MakeSheet();
    if (!TickUntilConnected(fixture))
        state.SkipWithError("k9172nm did not report the connection");
    for (auto _ : state)
        fixture.Tick();
}

BENCHMARK(PollTickSimulator)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(PollTickNetworkManager)->Unit(benchmark::kMicrosecond)->MinTime(3);

} // namespace
