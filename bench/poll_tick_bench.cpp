// One status-poll tick against the simulated adapter, beside a bare client that makes the same exchanges
// over the same socket (the floor).

#include "adapter/driver_channel.h"
#include "adapter/driver_commands.h"
#include "app/main_sheet.h"
#include "framework/message_box.h"
#include "framework/notify_icon.h"
#include "profiles/profile_store.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_runtime.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

namespace {

using namespace adapter;

void WaitConnected()
{
    for (int i = 0; i < 50; ++i) {
        if (testing_support::Sim({"status"}).out.find("\"connection_state\":15") != std::string::npos)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void PollTick(benchmark::State& state)
{
    testing_support::TempRuntime runtime;
    testing_support::SimProcess sim;
    WaitConnected();
    framework::Window::SetManualTimers(true);
    framework::NotifyIcon::SetAvailableOverride(true);
    profiles::SetRegistryRoot("Orvex Wireless", "k9172ui");
    CK9172uiDlg sheet(QStringLiteral("Orvex K9172A Windows Configuration Utility"), "k9172ui s", "k9172ui");
    sheet.Create();
    for (int i = 0; i < 4; ++i)
        sheet.OnTimer(kPollTimer);
    WaitConnected();
    for (int i = 0; i < 4; ++i)
        sheet.OnTimer(kPollTimer);
    for (auto _ : state) {
        sheet.OnTimer(kPollTimer);
        QCoreApplication::processEvents();
    }
}

// The exchanges of a connected tick: reopen, link quality, every second tick the decoder's eight
// queries, and the key-error query.
void BareClient(benchmark::State& state)
{
    testing_support::TempRuntime runtime;
    testing_support::SimProcess sim;
    WaitConnected();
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

BENCHMARK(PollTick)->Unit(benchmark::kMicrosecond)->MinTime(3);
BENCHMARK(BareClient)->Unit(benchmark::kMicrosecond)->MinTime(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    framework::SetMessageBoxHook([](const QString&, const QString&, unsigned) { return framework::IDOK; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
