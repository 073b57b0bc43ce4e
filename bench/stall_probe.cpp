// The longest stall of the user-interface thread: a 5 ms probe timer's worst lateness while a Search
// waits out its survey delay, while the adapter returns and its settings are applied again, and while the
// driver does not answer at all.

#include "bench/lateness.h"
#include "tests/support/sheet_fixture.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The probe needs the real timers; the survey takes as long as an adapter's would.
    testing_support::SheetFixture fixture(true, {"--world", testing_support::DemoWorldPath()});
    framework::Window::SetManualTimers(false);
    CK9172uiDlg& sheet = fixture.MakeSheet();
    sheet.SetActivePage(2);

    const double search = WorstLateness([&] { sheet.m_surveyPage.OnSearch(); }, 3500);
    testing_support::Sim({"unplug"});
    sheet.OnTimer(CK9172uiDlg::kPollTimer);
    testing_support::Sim({"plug"});
    const double returning = WorstLateness([&] { sheet.OnTimer(CK9172uiDlg::kPollTimer); }, 1500);
    // A driver that stops answering: the poll goes on ticking by itself for ten seconds meanwhile.
    const int driver = fixture.sim()->pid();
    kill(driver, SIGSTOP);
    const double stopped = WorstLateness([] {}, 10000);
    kill(driver, SIGCONT);
    std::printf("stall_search_ms %.1f\nstall_adapter_return_ms %.1f\nstall_driver_stopped_ms %.1f\n", search,
                returning, stopped);
    return 0;
}
