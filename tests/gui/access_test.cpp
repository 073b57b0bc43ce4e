// Every window from the keyboard and through a screen reader, against the simulated adapter: every input is
// heard with its caption, Tab goes through a page before the sheet's buttons and enters a radio group at its
// checked button, a check box toggled on the accessibility bus runs its page's handler, help opened from the
// profile sheet is usable above it and reads as a document, and the windows keep one size.

#include "framework/control_ids.h"
#include "framework/help_window.h"
#include "gui/main_sheet.h"
#include "gui/new_profile_dialog.h"
#include "gui/profile_sheet.h"
#include "profiles/profile_store.h"
#include "tests/support/sheet_fixture.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

using namespace framework;
using testing_support::AccessibleName;
using testing_support::AccessibleValue;
using testing_support::SheetFixture;

namespace {

const QString kCaption = QStringLiteral("Orvex K9172A Windows Configuration Utility");
const QString kProfileCaption = QStringLiteral("Profile Setting");

QString WithoutMnemonic(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)"))).trimmed();
}

bool IsInput(QWidget* widget)
{
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
           qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
           qobject_cast<QAbstractItemView*>(widget);
}

// The caption a form gives an input: the text of the label whose buddy is the input or holds it.
QString Caption(QWidget* window, QWidget* input)
{
    for (QLabel* label : window->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (buddy && !qobject_cast<QLabel*>(buddy) && (buddy == input || buddy->isAncestorOf(input)))
            return WithoutMnemonic(label->text());
    }
    return {};
}

// The inputs of a window a screen reader would read without their caption: no name, only their value, or a
// name without the caption the form shows beside them. A combo box's list and field are read as the combo
// box.
QStringList InputsWithoutCaption(QWidget* window)
{
    QStringList faults;
    for (QLabel* value : window->findChildren<QLabel*>()) {
        const QString text = value->text().trimmed();
        if (value->property(kControlIdProperty).isValid() && !text.isEmpty() && AccessibleName(value) == text)
            faults << QStringLiteral("%1 reads only \"%2\"").arg(value->objectName(), text);
    }
    for (QWidget* input : window->findChildren<QWidget*>()) {
        if (input->isHidden() || input->focusPolicy() == Qt::NoFocus || !IsInput(input))
            continue;
        bool inCombo = false;
        for (QWidget* up = input->parentWidget(); up && up != window; up = up->parentWidget())
            inCombo = inCombo || qobject_cast<QComboBox*>(up);
        if (inCombo)
            continue;
        const QString name = AccessibleName(input);
        const bool holdsValue = qobject_cast<QLineEdit*>(input) || qobject_cast<QComboBox*>(input) ||
                                qobject_cast<QAbstractSpinBox*>(input);
        const QString value = holdsValue ? AccessibleValue(input) : QString();
        const QString caption = Caption(window, input);
        if (name.isEmpty() || (!value.isEmpty() && name == value) || !name.contains(caption))
            faults << QStringLiteral("%1 of %2 reads \"%3\"")
                          .arg(input->objectName(), window->objectName(), name);
    }
    return faults;
}

// The widgets that take the keyboard, one Tab after another from the focus, until the focus comes back.
QList<QWidget*> TabCycle(QWidget* window)
{
    QList<QWidget*> cycle;
    QWidget* start = QApplication::focusWidget();
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (now == start || !now || !window->isAncestorOf(now))
            break;
        cycle << now;
    }
    return cycle;
}

void Activate(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

int RunDialog(Dialog& dialog, const std::function<void()>& script)
{
    return testing_support::RunModal([&] { return dialog.DoModal(); },
                                     [&] { return dialog.host() && dialog.host()->isVisible(); },
                                     [&] { dialog.EndDialog(IDCANCEL); }, script);
}

QTextBrowser* HelpWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* browser = qobject_cast<QTextBrowser*>(window); browser && browser->isVisible())
            return browser;
    }
    return nullptr;
}

} // namespace

class AccessTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { testing_support::FailOnControlWarnings(); }

    void cleanup()
    {
        if (QTextBrowser* help = HelpWindow())
            help->close();
        fixture.reset();
    }

    void everyInputReadsWithItsCaption()
    {
        startWorld();
        CK9172uiDlg& sheet = fixture->sheet();
        QStringList faults;
        for (int page = 0; page < sheet.pageCount(); ++page) {
            sheet.SetActivePage(page);
            fixture->Tick(2);
        }
        faults << InputsWithoutCaption(sheet.host());
        k9172config profileSheet(kProfileCaption, &sheet, &sheet.state());
        profileSheet.Create();
        for (int page = 0; page < profileSheet.pageCount(); ++page)
            profileSheet.SetActivePage(page);
        faults << InputsWithoutCaption(profileSheet.host());
        CNewProfileDlg dialog(&sheet, &sheet.state());
        dialog.m_title = QStringLiteral("Add a New Profile");
        RunDialog(dialog, [&] { faults << InputsWithoutCaption(dialog.host()); });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // From the tab bar, Tab goes through the page's controls, then to OK and Cancel (Apply is not enabled
    // yet); the network type group is entered at Infrastructure, its checked button.
    void tabGoesThroughThePageBeforeTheSheetsButtons_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("Configuration") << 0;
        QTest::newRow("Security") << 1;
        QTest::newRow("Advanced Config") << 2;
    }

    void tabGoesThroughThePageBeforeTheSheetsButtons()
    {
        QFETCH(int, page);
        startWorld();
        profiles::WriteProfileString("Profile", "CurrentProfile", "Home");
        k9172config sheet(kProfileCaption, &fixture->sheet(), &fixture->sheet().state());
        sheet.Create();
        sheet.SetActivePage(page);
        Activate(sheet.host());
        sheet.host()->findChild<QTabBar*>()->setFocus(Qt::TabFocusReason);
        const QList<QWidget*> cycle = TabCycle(sheet.host());
        QVERIFY(cycle.size() >= 3);
        const QList<QWidget*> buttons{sheet.itemWidget(IDOK), sheet.itemWidget(IDCANCEL)};
        QCOMPARE(cycle.mid(cycle.size() - 2), buttons);
        QWidget* pageHost = sheet.page(page)->host();
        for (QWidget* control : cycle.mid(0, cycle.size() - 2))
            QVERIFY2(pageHost->isAncestorOf(control), qPrintable(control->objectName()));
        if (page == 0) {
            QVERIFY(sheet.page(0)->isItemChecked(k9172configuration::IDC_INFRASTRUCTURE));
            QVERIFY(cycle.contains(sheet.page(0)->itemWidget(k9172configuration::IDC_INFRASTRUCTURE)));
            QVERIFY(!cycle.contains(sheet.page(0)->itemWidget(k9172configuration::IDC_AD_HOC)));
        }
        // Tab and Space on the page press no button of the sheet.
        sheet.host()->findChild<QTabBar*>()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(sheet.host()->isVisible());
    }

    // On every page of the main window too, Tab reaches the window's buttons after the page's controls.
    void mainWindowTabsThroughEachPageBeforeItsButtons()
    {
        startWorld();
        CK9172uiDlg& sheet = fixture->sheet();
        Activate(sheet.host());
        const QList<QWidget*> buttons{sheet.itemWidget(IDOK), sheet.itemWidget(IDHELP)};
        for (int page = 0; page < sheet.pageCount(); ++page) {
            sheet.SetActivePage(page);
            sheet.host()->findChild<QTabBar*>()->setFocus(Qt::TabFocusReason);
            const QList<QWidget*> cycle = TabCycle(sheet.host());
            QVERIFY(cycle.size() >= 2);
            QCOMPARE(cycle.mid(cycle.size() - 2), buttons);
            for (QWidget* control : cycle.mid(0, cycle.size() - 2))
                QVERIFY2(sheet.page(page)->host()->isAncestorOf(control), qPrintable(control->objectName()));
        }
    }

    // However "Enable Data Encryption" is ticked, the key fields follow.
    void encryptionTickedAnyWayEnablesTheKeys_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse") << "mouse";
        QTest::newRow("Space") << "space";
        QTest::newRow("accessibility toggle") << "toggle";
    }

    void encryptionTickedAnyWayEnablesTheKeys()
    {
        QFETCH(QString, how);
        startWorld();
        profiles::WriteProfileString("Profile", "CurrentProfile", "Home");
        k9172config sheet(kProfileCaption, &fixture->sheet(), &fixture->sheet().state());
        sheet.Create();
        sheet.SetActivePage(1);
        Window& page = *sheet.page(1);
        QVERIFY(!page.isItemEnabled(k9172security::IDC_KEY1));
        QWidget* box = page.itemWidget(k9172security::IDC_ENCRYPTION);
        if (how == QLatin1String("mouse")) {
            QTest::mouseClick(box, Qt::LeftButton);
        } else if (how == QLatin1String("space")) {
            QTest::keyClick(box, Qt::Key_Space);
        } else {
            QAccessibleActionInterface* actions =
                QAccessible::queryAccessibleInterface(box)->actionInterface();
            QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            actions->doAction(QAccessibleActionInterface::toggleAction());
        }
        QCOMPARE(page.isItemChecked(k9172security::IDC_ENCRYPTION), BST_CHECKED);
        QTRY_VERIFY(page.isItemEnabled(k9172security::IDC_KEY1));
    }

    // F1 in the running profile sheet: the help window is not blocked by the sheet (the keyboard reaches it),
    // it reads as a document named by its page, and closing it leaves the sheet running.
    void helpFromTheProfileSheetIsUsable()
    {
        startWorld();
        k9172config sheet(kProfileCaption, &fixture->sheet(), &fixture->sheet().state());
        testing_support::RunModal(sheet, [&] {
            QVERIFY(sheet.host()->isModal());
            QTest::keyClick(sheet.host(), Qt::Key_F1);
            QTextBrowser* help = HelpWindow();
            QVERIFY(help);
            QCOMPARE(LastHelpContext(), 1030);
            QAccessibleInterface* document = QAccessible::queryAccessibleInterface(help);
            QCOMPARE(document->role(), QAccessible::Document);
            QCOMPARE(document->text(QAccessible::Name), QStringLiteral("Configuration"));
            QAccessibleTextInterface* text = document->textInterface();
            QVERIFY(text);
            QVERIFY(text->text(0, text->characterCount()).contains(QStringLiteral("Infrastructure")));

            QCOMPARE(help->textCursor().position(), 0);
            QTest::keyClick(help->windowHandle(), Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(help->textCursor().position(), text->characterCount());
            help->close();
            QVERIFY(sheet.isRunning());
        });
    }

    // The profile sheet keeps one size on every tab; the main window has the same size when a second start
    // shows it again after every tab was seen; dialogs are neither resized nor maximized.
    void windowsKeepOneSize()
    {
        startWorld();
        CK9172uiDlg& main = fixture->sheet();
        main.ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(main.host()));
        const QSize mainSize = main.host()->size();
        for (int page = 0; page < main.pageCount(); ++page) {
            main.SetActivePage(page);
            QCoreApplication::processEvents();
            QCOMPARE(main.host()->size(), mainSize);
        }
        main.ShowWindow(false);
        main.ShowWindow(true);
        QCoreApplication::processEvents();
        QCOMPARE(main.host()->size(), mainSize);

        k9172config sheet(kProfileCaption, &main, &main.state());
        sheet.Create();
        sheet.ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.host()));
        const QSize sheetSize = sheet.host()->size();
        QCOMPARE(sheet.host()->minimumSize(), sheetSize);
        QCOMPARE(sheet.host()->maximumSize(), sheetSize);
        for (int page : {1, 2, 0}) {
            sheet.SetActivePage(page);
            QCoreApplication::processEvents();
            QCOMPARE(sheet.host()->size(), sheetSize);
        }
        QVERIFY(
            !(sheet.host()->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        CNewProfileDlg dialog(&main, &main.state());
        dialog.m_title = QStringLiteral("Add a New Profile");
        RunDialog(dialog, [&] {
            QWidget* window = dialog.host();
            QCOMPARE(window->minimumSize(), window->maximumSize());
            QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        });
    }

private:
    void startWorld()
    {
        fixture = std::make_unique<SheetFixture>();
        QVERIFY(fixture->sim()->ready());
        fixture->MakeSheet('s');
    }

    std::unique_ptr<SheetFixture> fixture;
};

QTEST_MAIN(AccessTest)
#include "access_test.moc"
