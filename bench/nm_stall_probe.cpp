// The longest stall of the user-interface thread while the utility polls k9172nm and NetworkManager (here
// python3-dbusmock's, on a private bus) does not answer at all: stopped with SIGSTOP for ten seconds.

#include "bench/lateness.h"
#include "tests/nm/nm_driver_process.h"
#include "tests/nm/nm_stand_in.h"
#include "tests/support/sheet_fixture.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing_support::SheetFixture fixture(false);
    testing_support::NmStandIn nm;
    testing_support::NmDriverProcess k9172nm;
    if (!nm.ok() || !k9172nm.waitForAdapter()) {
        std::fprintf(stderr, "k9172nm or its NetworkManager did not start\n");
        return 1;
    }
    // The poll runs on its own one-second timer, as in the running utility.
    framework::Window::SetManualTimers(false);
    CK9172uiDlg& sheet = fixture.MakeSheet();
    const double before = WorstLateness([] {}, 3000);
    nm.pauseMock();
    // A Search and a radio switch while it is stopped: both become calls that k9172nm must not wait for.
    const double stopped = WorstLateness(
        [&] {
            sheet.SetActivePage(2);
            sheet.m_surveyPage.OnSearch();
        },
        10000);
    nm.resumeMock();
    std::printf("stall_nm_running_ms %.1f\nstall_nm_stopped_ms %.1f\n", before, stopped);
    return 0;
}
