// One status-poll tick against the simulated adapter, beside a bare client that makes the same exchanges
// over the same socket (the floor). The turns of the two are run interleaved in a random order (bench/run).

#include "driver/driver_channel.h"
#include "driver/driver_commands.h"
#include "tests/support/sheet_fixture.h"

#include <benchmark/benchmark.h>

namespace {

using namespace driver;

void PollTick(benchmark::State& state)
{
    testing_support::SheetFixture fixture;
    testing_support::WaitForSimState(15);
    fixture.MakeSheet();
    fixture.Settle();
    fixture.Tick(4);
    for (auto _ : state)
        fixture.Tick();
}

// The exchanges of a connected tick: reopen, link quality, every second tick the decoder's eight
// queries, and the key-error query.
void BareClient(benchmark::State& state)
{
    testing_support::TempRuntime runtime;
    testing_support::SimProcess sim;
    testing_support::WaitForSimState(15);
    bool decode = true;
    DriverCommandBlock block;
    for (auto _ : state) {
        ReopenAdapter();
        Query(block, CMD_LINK_QUALITY);
        if (decode) {
            for (uint32_t code : {CMD_NETWORK_TYPE, CMD_TX_RATE, CMD_CHANNEL, CMD_SSID, CMD_MAC_ADDRESS,
                                  CMD_CONNECTION_STATE, CMD_CURRENT_BSSID})
                Query(block, code);
        }
        decode = !decode;
        Query(block, CMD_WEP_KEY_ERROR);
    }
    CloseAdapter();
}

// Five turns of each, their medians compared: a 2-core machine that runs the simulator beside the
// benchmark varies more between turns than the two differ.
BENCHMARK(PollTick)->Unit(benchmark::kMicrosecond)->MinTime(2)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BareClient)->Unit(benchmark::kMicrosecond)->MinTime(2)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
