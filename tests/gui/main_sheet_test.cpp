// The main sheet against the simulated adapter: its tabs, start-up and shutdown exchanges, hiding, the
// window menu, help, and requests from a second instance.

#include "framework/help_window.h"
#include "framework/message_box.h"
#include "framework/notify_icon.h"
#include "gui/main_sheet.h"
#include "platform/os_version_code.h"
#include "platform/single_instance.h"
#include "profiles/profile_store.h"
#include "res/menus.h"
#include "tests/support/sheet_fixture.h"

#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <nlohmann/json.hpp>

#include <atomic>
#include <thread>

using namespace framework;
using nlohmann::json;
using testing_support::SheetFixture;
using testing_support::Sim;

namespace {

// Drives a main sheet through clicks, commands and timer ticks, then checks its widgets, its
// shared state or the simulator's log. A test first builds a SheetFixture, passing false to run
// without an adapter, and changes simulator settings before the sheet exists, because start-up
// reads them. Most tests borrow a sheet from MakeSheet; those that need a running modal loop
// construct their own and hand RunModal a body to execute inside it. Functions ending in _data
// supply the rows for the test of the same name.
const QString kCaption = QStringLiteral("Orvex K9172A Windows Configuration Utility");
constexpr int kPollTimer = CK9172uiDlg::kPollTimer;

// The exchanges and connection events the simulator logged, as "SET CMD_RADIO 0100" or "open".
QStringList Exchanges()
{
    // Event entries give their bare name; the others join ioctl, name and length. The last part is
    // the data's length and not its content: SET, CMD_RADIO and length 2 become "SET CMD_RADIO 2".
    QStringList lines;
    for (const json& entry : testing_support::SimLog()) {
        if (entry.contains("event"))
            lines << QString::fromStdString(entry["event"].get<std::string>());
        else
            lines << QString::fromStdString(entry["ioctl"].get<std::string>() + " " +
                                            entry["name"].get<std::string>() + " " +
                                            std::to_string(entry["length"].get<int>()));
    }
    return lines;
}

} // namespace

// Qt Test runs init before and cleanup after every test function and every data row, so no row
// inherits the fixture of the row before it.
class MainSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { testing_support::FailOnControlWarnings(); }

    // Runs even when a failed check has returned early from the test. A sheet declared as a local
    // in the test is already destroyed by then, so it never outlives the fixture.
    void cleanup() { fixture.reset(); }

    void showsFiveTabsInOrder()
    {
        fixture = std::make_unique<SheetFixture>(false);
        CK9172uiDlg& sheet = fixture->MakeSheet();
        QCOMPARE(sheet.host()->windowTitle(), kCaption);
        auto* tabs = sheet.host()->findChild<QTabWidget*>();
        QVERIFY(tabs);
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        // The comparison is exact, so the padding spaces in the titles and the tab order both
        // count.
        QCOMPARE(titles, (QStringList{"  Status  ", "Profile Setting", "  Site Survey  ", "  Link Test  ",
                                      "  Version  "}));
        QCOMPARE(sheet.itemText(IDOK), QStringLiteral("&OK"));
        // Cancel is only hidden: its command still ends the sheet, as
        // exitTellsTheDriverBeforeClosing shows.
        QVERIFY(!sheet.isItemVisible(IDCANCEL));
        QVERIFY(!sheet.isItemVisible(ID_APPLY_NOW));
        QCOMPARE(sheet.itemText(IDHELP), QStringLiteral("&Help"));
        QVERIFY(sheet.hasTimer(kPollTimer));
        // Addresses are compared, not contents: these four pages must point at the sheet's own
        // state, so that a change made through the sheet is seen by all of them.
        for (const gui::ServicedPage* page : std::initializer_list<const gui::ServicedPage*>{
                 &sheet.m_statusPage, &sheet.m_profilePage, &sheet.m_surveyPage, &sheet.m_linkTestPage})
            QCOMPARE(page->sheetState(), &sheet.state());
    }

    // Each window's class names exactly the controls its form carries, so that an id written wrong on
    // either side shows here.
    void everyPageCarriesTheControlsItsClassNames()
    {
        fixture = std::make_unique<SheetFixture>(false);
        CK9172uiDlg& sheet = fixture->MakeSheet();
        // Each tab is activated once before the forms are read, so the result does not depend on
        // whether a page builds its controls only when first shown.
        for (int tab = 0; tab < sheet.pageCount(); ++tab)
            sheet.SetActivePage(tab);
        using testing_support::ClassControlIds;
        using testing_support::FormControlIds;
        QCOMPARE(FormControlIds(sheet.m_statusPage), ClassControlIds<k9172status>());
        QCOMPARE(FormControlIds(sheet.m_profilePage), ClassControlIds<k9172profile>());
        QCOMPARE(FormControlIds(sheet.m_surveyPage), ClassControlIds<k9172sitesurvey>());
        QCOMPARE(FormControlIds(sheet.m_linkTestPage), ClassControlIds<k9172linktest>());
        QCOMPARE(FormControlIds(sheet.m_versionPage), ClassControlIds<k9172about>());
    }

    void startupExchanges_data()
    {
        QTest::addColumn<QString>("osVersion");
        QTest::addColumn<QString>("zcFlags");
        QTest::addColumn<bool>("externalConfig");
        // externalConfig says whether start-up is expected to send CMD_EXTERNAL_CONFIG, which
        // happens when the system does not manage the adapter itself.
        QTest::newRow("Linux") << ""
                               << "" << true;
        QTest::newRow("XP, no ControlFlags: managed") << "2.5.1"
                                                      << "" << false;
        QTest::newRow("XP, flags 0xC000: managed") << "2.5.1"
                                                   << "0xC000" << false;
        // Differs from the row above only in bit 0x8000: with it the adapter counts as managed,
        // without it the command is sent.
        QTest::newRow("XP, flags 0x4000: not managed") << "2.5.1"
                                                       << "0x4000" << true;
        QTest::newRow("Windows 2000 ignores the flags") << "2.5.0"
                                                        << "" << true;
    }

    void startupExchanges()
    {
        QFETCH(QString, osVersion);
        QFETCH(QString, zcFlags);
        QFETCH(bool, externalConfig);
        fixture = std::make_unique<SheetFixture>();
        QVERIFY(fixture->sim()->ready());
        // An empty column leaves the flags unset, which is a case of its own and not the same as
        // setting them to zero.
        if (!zcFlags.isEmpty())
            QCOMPARE(Sim({"set", "zc-flags", zcFlags.toStdString()}).exitCode, 0);
        platform::SetOsVersionCode(platform::GetOsVersionCode(
            platform::ParseOsVersion(osVersion.isEmpty() ? "0.0.0" : osVersion.toLatin1().constData())));

        CK9172uiDlg& sheet = fixture->MakeSheet('\0');
        QStringList expected{"open"};
        // The whole log is compared, so an additional, absent or reordered exchange fails too. For
        // 2.5.1 with 0x4000 the list is open, SET CMD_EXTERNAL_CONFIG 0, QUERY CMD_RADIO_STATE 2,
        // SET CMD_RADIO 2.
        if (externalConfig)
            expected << "SET CMD_EXTERNAL_CONFIG 0";
        expected << "QUERY CMD_RADIO_STATE 2"
                 << "SET CMD_RADIO 2";
        QCOMPARE(Exchanges(), expected);
        // The conditional applies to the whole conjunction: 2.5.1 with 0xC000 gives 1, while 2.5.1
        // with 0x4000 and 2.5.0 both give 0.
        QCOMPARE(sheet.state().zeroConfigManaged, osVersion == "2.5.1" && !externalConfig ? 1 : 0);
    }

    void hardwareSwitchIsReadAtStartup()
    {
        fixture = std::make_unique<SheetFixture>();
        QCOMPARE(Sim({"set", "hardware-switch", "1"}).exitCode, 0);
        CK9172uiDlg& sheet = fixture->MakeSheet('\0');
        QCOMPARE(sheet.state().hardwareSwitch, 1);
    }

    void exitTellsTheDriverBeforeClosing()
    {
        fixture = std::make_unique<SheetFixture>();
        CK9172uiDlg sheet(kCaption, 's', "k9172ui");
        QCOMPARE(testing_support::RunModal(sheet, [&] { sheet.OnCommand(IDCANCEL, BN_CLICKED); }), IDCANCEL);
        // Only the tail matters here: the connection in use is closed, then a fresh one is opened
        // just to send the last command.
        const QStringList log = Exchanges();
        QCOMPARE(log.mid(log.size() - 4),
                 (QStringList{"close", "open", "SET CMD_EXTERNAL_CONFIG 0", "close"}));
        // The 0 in the logged command is its length; the value the simulator holds afterwards is
        // 1.
        QCOMPARE(json::parse(Sim({"status"}).out)["external_config"].get<int>(), 1);
        QVERIFY(!sheet.hasTimer(kPollTimer));
    }

    void noAdapterSendsNothingButTheTimerRuns()
    {
        fixture = std::make_unique<SheetFixture>(false);
        CK9172uiDlg& sheet = fixture->MakeSheet();
        QVERIFY(sheet.hasTimer(kPollTimer));
        QCOMPARE(sheet.state().radioOn, 1);
    }

    void okMinimizeAndCloseHide_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("OK") << 0;
        QTest::newRow("minimize") << 1;
        QTest::newRow("close") << 2;
    }

    void okMinimizeAndCloseHide()
    {
        QFETCH(int, how);
        fixture = std::make_unique<SheetFixture>(false);
        CK9172uiDlg& sheet = fixture->MakeSheet();
        QVERIFY(sheet.IsWindowVisible());
        if (how == 0)
            QTest::mouseClick(sheet.itemWidget(IDOK), Qt::LeftButton);
        else if (how == 1)
            sheet.host()->showMinimized();
        else
            sheet.host()->close();
        // Polls while events are processed, since the window may be hidden by a later event than
        // the one that asked for it.
        QTRY_VERIFY(!sheet.IsWindowVisible());
        // The window must still exist: these three actions hide the sheet and do not end it.
        QVERIFY(sheet.host());
    }

    void firstTickHidesUnlessStartedShown_data()
    {
        QTest::addColumn<char>("signal");
        QTest::addColumn<bool>("visible");
        QTest::newRow("s") << 's' << true;
        QTest::newRow("no signal") << 'i' << false;
        QTest::newRow("quoted path") << '"' << false;
    }

    void firstTickHidesUnlessStartedShown()
    {
        QFETCH(char, signal);
        QFETCH(bool, visible);
        fixture = std::make_unique<SheetFixture>();
        CK9172uiDlg& sheet = fixture->MakeSheet(signal);
        // The handler is called directly, so the first tick comes at a known point.
        sheet.OnTimer(kPollTimer);
        QCOMPARE(sheet.IsWindowVisible(), visible);
        // Hiding belongs to the first tick alone: a sheet shown again afterwards must stay visible
        // through the next one.
        sheet.ShowWindow(true);
        sheet.OnTimer(kPollTimer);
        QVERIFY(sheet.IsWindowVisible());
    }

    void alwaysOnTopTogglesWithItsCheckMark()
    {
        fixture = std::make_unique<SheetFixture>(false);
        CK9172uiDlg& sheet = fixture->MakeSheet();
        QCOMPARE(sheet.systemMenuTexts(), (QStringList{"&Close", "Mi&nimize", "", "Always on &Top"}));
        sheet.OnSysCommand(res::ID_ALWAYS_ON_TOP);
        // The window, the menu's check mark and the sheet's own flag must agree after each toggle.
        QVERIFY(sheet.IsTopmost());
        QVERIFY(sheet.IsSystemMenuChecked(res::ID_ALWAYS_ON_TOP));
        QVERIFY(sheet.alwaysOnTop());
        sheet.OnSysCommand(res::ID_ALWAYS_ON_TOP);
        QVERIFY(!sheet.IsTopmost());
        QVERIFY(!sheet.IsSystemMenuChecked(res::ID_ALWAYS_ON_TOP));
        QVERIFY(!sheet.alwaysOnTop());
    }

    void helpOpensTheContextOfTheActiveTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("context");
        QTest::newRow("Status") << 0 << 1010;
        QTest::newRow("Profile Setting") << 1 << 1020;
        QTest::newRow("Site Survey") << 2 << 1070;
        QTest::newRow("Link Test") << 3 << 1080;
        QTest::newRow("Version") << 4 << 1100;
    }

    void helpOpensTheContextOfTheActiveTab()
    {
        QFETCH(int, tab);
        QFETCH(int, context);
        fixture = std::make_unique<SheetFixture>(false);
        CK9172uiDlg& sheet = fixture->MakeSheet();
        sheet.SetActivePage(tab);
        QTest::mouseClick(sheet.itemWidget(IDHELP), Qt::LeftButton);
        QCOMPARE(LastHelpContext(), context);
        // The help window's caption is the product's, handed to the framework.
        QStringList helpCaptions;
        // Collects every visible text browser, so the comparison below also fails if a second help
        // window is open.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (qobject_cast<QTextBrowser*>(window) && window->isVisible())
                helpCaptions << window->windowTitle();
        }
        QCOMPARE(helpCaptions, QStringList{QStringLiteral("Orvex K9172A Help")});
        // The tabs have indexes 0 to 4; index 5 still maps to the Version context, and 6 falls to
        // 1000.
        QCOMPARE(CK9172uiDlg::HelpContextForTab(5), 1100);
        QCOMPARE(CK9172uiDlg::HelpContextForTab(6), 1000);
    }

    void damagedHiveIsToldOnce()
    {
        fixture = std::make_unique<SheetFixture>(false);
        // Written before the sheet is made, so that its first profile read meets the damage.
        testing_support::WriteFile(fixture->runtime().userHive(), "not a hive");
        fixture->MakeSheet();
        profiles::GetProfileInt("Profile", "Entries", 0);
        fixture->Tick(2);
        // Start-up, the explicit read and two ticks together may raise one message only.
        QCOMPARE(fixture->messages.size(), 1);
        QVERIFY(fixture->messages[0].contains(
            QString::fromStdString(fixture->runtime().userHive() + ".corrupt-")));
    }

    void secondStartRestoresAMinimizedWindow()
    {
        fixture = std::make_unique<SheetFixture>(false);
        // With no notification area available, OK minimizes the sheet where it would otherwise
        // hide it.
        NotifyIcon::SetAvailableOverride(false);
        CK9172uiDlg sheet(kCaption, 's', "k9172ui");
        std::atomic<platform::InstanceAnswer> shown{platform::InstanceAnswer::NoAnswer};
        // Set after the answer is stored, so once this reads true the other thread's result is
        // complete.
        std::atomic<bool> answered{false};
        testing_support::RunModal(sheet, [&] {
            sheet.OnCommand(IDOK, BN_CLICKED);
            QVERIFY(sheet.IsMinimized());
            std::thread show([&] {
                shown = platform::SendToInstance("k9172ui", platform::InstanceRequest::Show);
                answered = true;
            });
            // The answer comes from this thread's event loop: joining before it came would wait for ever.
            QTRY_VERIFY(answered.load());
            show.join();
            QTRY_VERIFY(!sheet.IsMinimized());
            QVERIFY(sheet.IsWindowVisible());
        });
        // The override is set through a static call and does not belong to the sheet, so it is put
        // back for the tests that follow.
        NotifyIcon::SetAvailableOverride(true);
        QCOMPARE(shown.load(), platform::InstanceAnswer::Done);
    }

    void secondInstanceShowsOrCloses()
    {
        fixture = std::make_unique<SheetFixture>(false);
        CK9172uiDlg sheet(kCaption, 'i', "k9172ui");
        std::atomic<platform::InstanceAnswer> shown{platform::InstanceAnswer::NoAnswer};
        std::atomic<bool> answered{false};
        const int result = testing_support::RunModal(sheet, [&] {
            // Hidden explicitly, so that only the Show request can account for the visible window
            // below.
            sheet.ShowWindow(false);
            std::thread show([&] {
                shown = platform::SendToInstance("k9172ui", platform::InstanceRequest::Show);
                answered = true;
            });
            QTRY_VERIFY(answered.load());
            show.join();
            QVERIFY(sheet.IsWindowVisible());
            std::thread close([] { platform::SendToInstance("k9172ui", platform::InstanceRequest::Close); });
            // The request is served by this thread's event loop, so the loop must run until the
            // sheet ends before the sender is joined.
            QTRY_VERIFY(!sheet.isRunning());
            close.join();
        });
        QCOMPARE(shown.load(), platform::InstanceAnswer::Done);
        // A Close request ends the sheet with the same result as the exit command.
        QCOMPARE(result, IDCANCEL);
        // The sheet object is still alive here, so it is the end of its modal loop that makes the
        // instance unreachable.
        QCOMPARE(platform::SendToInstance("k9172ui", platform::InstanceRequest::Show),
                 platform::InstanceAnswer::NoInstance);
    }

private:
    std::unique_ptr<SheetFixture> fixture;
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it; otherwise the meta-object would be undefined at link time.
QTEST_MAIN(MainSheetTest)
#include "main_sheet_test.moc"
