#pragma once
// One GUI test's world: fresh hives, timers the test fires, a notification area, message boxes answered
// and recorded, the simulated adapter when asked for, and the main sheet against them.

#include "gui/desktop_notifier.h"
#include "gui/main_sheet.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_runtime.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// The simulator's arguments for GUI tests: the demo world, surveys that finish at once.
std::vector<std::string> FastDemoWorld();

class SheetFixture final
{
public:
    // Without a simulator the adapter is absent.
    explicit SheetFixture(bool withSimulator = true,
                          const std::vector<std::string>& simArgs = FastDemoWorld());
    ~SheetFixture();
    SheetFixture(const SheetFixture&) = delete;
    SheetFixture& operator=(const SheetFixture&) = delete;

    // Constructs the main sheet and creates its window; signal is the command line's last character.
    CK9172uiDlg& MakeSheet(char signal = 's');
    CK9172uiDlg& sheet() { return *m_sheet; }
    // Ends the main sheet and makes a new one on the same hives, as a restart of the utility would.
    CK9172uiDlg& RestartSheet(char signal = 's');
    void Tick(int count = 1);
    // Ticks through the first connection's return handling to the connected state.
    bool Settle();

    TempRuntime& runtime() { return *m_runtime; }
    SimProcess* sim() { return m_sim.get(); }
    // The texts of the message boxes shown so far, and the answer given to the next ones.
    QStringList messages;
    int answer = 1;
    // The desktop notices shown so far: none reaches the desktop.
    QList<gui::DesktopNotice> notices;

private:
    std::unique_ptr<TempRuntime> m_runtime;
    std::unique_ptr<SimProcess> m_sim;
    std::unique_ptr<CK9172uiDlg> m_sheet;
};

// The simulator's status as JSON.
nlohmann::json SimStatus();
// Waits until the simulator reports this connection state; false after a few seconds.
bool WaitForSimState(int state);
// A new fixture whose simulated adapter has joined the demo world's open network at power-up (connection
// state 15); null when the simulator did not start or the adapter did not join.
std::unique_ptr<SheetFixture> JoinedDemoFixture();

// Runs a modal window with a script that drives it from inside its run. When the script returns (also
// after a failed check) and the window still runs, it is ended, so that a failure never hangs the test.
int RunModal(const std::function<int()>& doModal, const std::function<bool()>& running,
             const std::function<void()>& end, const std::function<void()>& script);

template <class Modal> int RunModal(Modal& window, const std::function<void()>& script)
{
    return RunModal([&] { return window.DoModal(); }, [&] { return window.isRunning(); },
                    [&] { window.EndDialog(2); }, script);
}

// The control ids a created window's form carries, in ascending order.
std::vector<int> FormControlIds(const framework::Window& window);
// The ids a window class names (its kControls), in ascending order.
template <class W> std::vector<int> ClassControlIds()
{
    std::vector<int> ids(std::begin(W::kControls), std::end(W::kControls));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The name a screen reader hears for a widget.
QString AccessibleName(QWidget* widget);
// The value a screen reader reads from a widget: a field's or a value label's text.
QString AccessibleValue(QWidget* widget);

// Makes a warning about a control a window does not have, or an operation its control does not support,
// fail the running test.
void FailOnControlWarnings();

} // namespace testing_support
