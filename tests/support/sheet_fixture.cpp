/*
 * Installs the process-wide hooks and overrides a GUI test needs and owns the main sheet that runs
 * against them. Construction makes the temporary runtime, then the hooks, then the simulator.
 * MakeSheet must come before Tick, Settle or RestartSheet, which use the sheet without checking
 * for it. The free functions poll the simulator, drive modal windows and read control ids and
 * accessible texts.
 */
#include "tests/support/sheet_fixture.h"

#include "framework/control_ids.h"
#include "framework/message_box.h"
#include "framework/notify_icon.h"
#include "platform/os_version_code.h"
#include "profiles/profile_store.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace testing_support {

std::vector<std::string> FastDemoWorld()
{
    return {"--world", DemoWorldPath(), "--scan-ms", "0"};
}

SheetFixture::SheetFixture(bool withSimulator, const std::vector<std::string>& simArgs)
    : m_runtime(std::make_unique<TempRuntime>())
{
    framework::Window::SetManualTimers(true);
    framework::NotifyIcon::SetAvailableOverride(true);
    framework::SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
        // The answer is read when a box is shown, so a test can change it between boxes.
        messages << text;
        return answer;
    });
    gui::SetNoticeHook([this](const gui::DesktopNotice& notice) { notices << notice; });
    profiles::SetRegistryRoot("Orvex Wireless", "k9172ui");
    platform::SetOsVersionCode(0);
    if (withSimulator)
        m_sim = std::make_unique<SimProcess>(simArgs);
}

SheetFixture::~SheetFixture()
{
    // The sheet goes before the simulator it works with. The hooks capture this, so they are
    // cleared before the object ends; m_runtime, declared first among the owners, outlives both.
    m_sheet.reset();
    m_sim.reset();
    framework::SetMessageBoxHook({});
    gui::SetNoticeHook({});
}

CK9172uiDlg& SheetFixture::MakeSheet(char signal)
{
    m_sheet = std::make_unique<CK9172uiDlg>(QStringLiteral("Orvex K9172A Windows Configuration Utility"),
                                            signal, "k9172ui");
    m_sheet->Create();
    m_sheet->ShowWindow(true);
    return *m_sheet;
}

CK9172uiDlg& SheetFixture::RestartSheet(char signal)
{
    // As at the end of the modal run: the driver is told, the adapter handle closed.
    m_sheet->OnDestroy();
    // Without this reset, MakeSheet would construct the new sheet while the old one still existed.
    m_sheet.reset();
    return MakeSheet(signal);
}

void SheetFixture::Tick(int count)
{
    for (int i = 0; i < count; ++i) {
        // Timers are manual, so the poll is called directly; processing events afterwards runs
        // what it queued.
        m_sheet->OnTimer(CK9172uiDlg::kPollTimer);
        QCoreApplication::processEvents();
    }
}

bool SheetFixture::Settle()
{
    Tick(2);
    if (!WaitForSimState(15))
        return false;
    // The sheet learns of the simulator's new state by polling, hence more ticks after the wait.
    // The result is the sheet's own view, not the simulator's.
    Tick(2);
    return m_sheet->state().trayState == driver::TrayState::Connected;
}

nlohmann::json SimStatus()
{
    return nlohmann::json::parse(Sim({"status"}).out);
}

bool WaitForSimState(int state)
{
    return WaitUntil([state] { return SimStatus()["connection_state"] == state; });
}

std::unique_ptr<SheetFixture> JoinedDemoFixture()
{
    auto fixture = std::make_unique<SheetFixture>();
    if (!fixture->sim()->ready() || !WaitForSimState(15))
        return nullptr;
    return fixture;
}

int RunModal(const std::function<int()>& doModal, const std::function<bool()>& running,
             const std::function<void()>& end, const std::function<void()>& script)
{
    // A zero timer fires only once doModal runs its event loop, which puts the script inside the
    // modal run.
    QTimer::singleShot(0, [&] {
        script();
        if (running())
            end();
    });
    return doModal();
}

std::vector<int> FormControlIds(const framework::Window& window)
{
    std::vector<int> ids;
    for (const QWidget* widget : window.host()->findChildren<QWidget*>()) {
        // Widgets without the property give an invalid variant and are left out.
        const QVariant id = widget->property(framework::kControlIdProperty);
        if (id.isValid())
            ids.push_back(id.toInt());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

QString AccessibleName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

QString AccessibleValue(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Value) : QString();
}

void FailOnControlWarnings()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^window control: ")));
}

} // namespace testing_support
