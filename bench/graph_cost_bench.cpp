// The cost of the Status page's signal history: the shown window's CPU per poll tick with the graph beside
// the same window with the graph hidden, and the hidden window's, with the poll on its own timer in real time
// against the simulated adapter (the graph has no timer: it is drawn in the poll's wake-up). The variants
// take turns, so that a change in the machine's load falls on each alike; besides the ratio of the totals,
// the median of the turns' ratios.
//
// usage: graph_cost_bench [SECONDS_PER_VARIANT]   (60 by default, in six turns)

#include "gui/main_sheet.h"
#include "tests/support/sheet_fixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kTurns = 6;

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double WallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void Run(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Variant
{
    const char* name;
    bool windowShown;
    bool graphShown;
    double cpu = 0;
    double wall = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(kTurns, std::atoi(argv[1])) : 60;
    testing_support::SheetFixture fixture;
    testing_support::WaitForSimState(15);
    // The poll ticks on its own timer, once a second, as in the utility.
    framework::Window::SetManualTimers(false);
    CK9172uiDlg& sheet = fixture.MakeSheet();
    Run(6000); // through the first connection

    Variant variants[] = {
        {"shown, with the graph", true, true},
        {"shown, without the graph", true, false},
        {"hidden", false, true},
    };
    std::vector<double> turnRatios;
    for (int turn = 0; turn < kTurns; ++turn) {
        double turnCpu[2] = {};
        int index = 0;
        for (Variant& variant : variants) {
            sheet.ShowWindow(variant.windowShown);
            sheet.m_statusPage.showItem(k9172status::IDC_SIGNAL_HISTORY, variant.graphShown);
            Run(2000); // the change settles: layout, first paint
            const double cpu = ProcessCpuSeconds();
            const double wall = WallSeconds();
            Run(seconds * 1000 / kTurns);
            const double used = ProcessCpuSeconds() - cpu;
            const double elapsed = WallSeconds() - wall;
            variant.cpu += used;
            variant.wall += elapsed;
            if (index < 2)
                turnCpu[index] = used / elapsed;
            ++index;
        }
        turnRatios.push_back(turnCpu[0] / turnCpu[1]);
    }
    std::sort(turnRatios.begin(), turnRatios.end());
    const double median = (turnRatios[kTurns / 2 - 1] + turnRatios[kTurns / 2]) / 2;
    // One tick a second: CPU per second of wall time is CPU per tick.
    const auto perTick = [](const Variant& variant) { return variant.cpu / variant.wall * 1e6; };
    for (const Variant& variant : variants)
        std::printf("status page %s: %.0f us CPU per tick\n", variant.name, perTick(variant));
    std::printf(
        "status page graph: ratio %.2f (shown with the graph / without it; goal <= 1.2), median of the turns "
        "%.2f\n",
        perTick(variants[0]) / perTick(variants[1]), median);
    return 0;
}
