// The cost of the Status page's signal history: the shown window's CPU per poll tick with the graph beside
// the same window with the graph hidden, and the hidden window's, with the poll and the graph on their own
// timers in real time against the simulated adapter. The variants take turns, so that a change in the
// machine's load falls on each alike.
//
// usage: graph_cost_bench [SECONDS_PER_VARIANT]   (30 by default, in three turns)

#include "gui/main_sheet.h"
#include "tests/support/sheet_fixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr int kTurns = 3;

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
    const int seconds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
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
    for (int turn = 0; turn < kTurns; ++turn) {
        for (Variant& variant : variants) {
            sheet.ShowWindow(variant.windowShown);
            sheet.m_statusPage.showItem(k9172status::IDC_SIGNAL_HISTORY, variant.graphShown);
            Run(2000); // the change settles: layout, first paint
            const double cpu = ProcessCpuSeconds();
            const double wall = WallSeconds();
            Run(seconds * 1000 / kTurns);
            variant.cpu += ProcessCpuSeconds() - cpu;
            variant.wall += WallSeconds() - wall;
        }
    }
    // One tick a second: CPU per second of wall time is CPU per tick.
    const auto perTick = [](const Variant& variant) { return variant.cpu / variant.wall * 1e6; };
    for (const Variant& variant : variants)
        std::printf("status page %s: %.0f us CPU per tick\n", variant.name, perTick(variant));
    std::printf("status page graph: ratio %.2f (shown with the graph / without it)\n",
                perTick(variants[0]) / perTick(variants[1]));
    return 0;
}
