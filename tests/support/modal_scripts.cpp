/*
 * Answers modal windows from a timer, because the code that opens one is blocked until it closes.
 * The timer keeps firing in the window's own event loop, and poll() hands each new window to the
 * next script. Name() and Sheet() build such scripts for two dialogs.
 */
#include "tests/support/modal_scripts.h"

#include "framework/control_ids.h"
#include "gui/new_profile_dialog.h"
#include "gui/profile_sheet.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QtTest>

#include <utility>

namespace testing_support {

ModalScripts::ModalScripts(std::vector<Script> scripts) : m_scripts(std::move(scripts))
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
    m_timer.start();
}

void ModalScripts::poll()
{
    QPointer<QWidget> window = QApplication::activeModalWidget();
    // A window already handled is not given a second script while it is closing. While a script
    // runs, other windows are ignored, so a script must not wait for another modal window.
    if (m_busy || !window || window == m_last || !window->isVisible())
        return;
    m_busy = true;
    m_last = window;
    // The index moves on before the script runs, so allRan() counts started scripts. With two
    // scripts, a third window gets none and is just cancelled below.
    if (m_next < m_scripts.size())
        m_scripts[m_next++](window);
    // The script may have closed or deleted the window; the QPointer is then null.
    if (window && window->isVisible())
        qobject_cast<QDialog*>(window.data())->reject();
    m_busy = false;
}

QWidget* Control(QWidget* window, int id)
{
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // A widget without the property reads as 0, so the id looked for must not be 0.
        if (widget->property(framework::kControlIdProperty).toInt() == id)
            return widget;
    }
    return nullptr;
}

ModalScripts::Script Name(const QString& name)
{
    return [name](QWidget* dialog) {
        auto* edit = qobject_cast<QLineEdit*>(Control(dialog, CNewProfileDlg::IDC_PROFILE_NAME));
        // A failed QVERIFY only leaves this script; poll() then cancels the dialog.
        QVERIFY(edit);
        // Selecting everything makes the typed name replace the text already there.
        edit->selectAll();
        QTest::keyClicks(edit, name);
        QTest::mouseClick(Control(dialog, framework::IDOK), Qt::LeftButton);
    };
}

ModalScripts::Script Sheet(int button, std::function<void(k9172config&)> step)
{
    return [button, step = std::move(step)](QWidget*) {
        k9172config* sheet = k9172config::Current();
        QVERIFY(sheet);
        if (step)
            step(*sheet);
        QTest::mouseClick(sheet->itemWidget(button), Qt::LeftButton);
    };
}

} // namespace testing_support
