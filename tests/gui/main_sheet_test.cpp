// The main sheet against the simulated adapter: its tabs, start-up and shutdown exchanges, hiding, the
// window menu, help, and requests from a second instance.

#include "adapter/os_version_code.h"
#include "app/main_sheet.h"
#include "framework/help_window.h"
#include "framework/message_box.h"
#include "framework/notify_icon.h"
#include "platform/single_instance.h"
#include "profiles/profile_store.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_runtime.h"

#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <nlohmann/json.hpp>

#include <sstream>
#include <thread>

using namespace framework;
using nlohmann::json;
using testing_support::Sim;

namespace {

const QString kCaption = QStringLiteral("Orvex K9172A Windows Configuration Utility");

// The exchanges and connection events the simulator logged, as "SET CMD_RADIO 0100" or "open".
QStringList Exchanges()
{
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

class MainSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Window::SetManualTimers(true);
        NotifyIcon::SetAvailableOverride(true);
    }

    void init()
    {
        runtime = std::make_unique<testing_support::TempRuntime>();
        profiles::SetRegistryRoot("Orvex Wireless", "k9172ui");
        adapter::SetOsVersionCode(0);
        SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDOK; });
    }

    void cleanup()
    {
        sim.reset();
        runtime.reset();
        SetMessageBoxHook({});
    }

    void showsFiveTabsInOrder()
    {
        CK9172uiDlg sheet(kCaption, "k9172ui s", "k9172ui");
        sheet.Create();
        QCOMPARE(sheet.host()->windowTitle(), kCaption);
        auto* tabs = sheet.host()->findChild<QTabWidget*>();
        QVERIFY(tabs);
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        QCOMPARE(titles, (QStringList{"  Status  ", "Profile Setting", "  Site Survey  ", "  Link Test  ",
                                      "  Version  "}));
        QCOMPARE(sheet.itemText(IDOK), QStringLiteral("&OK"));
        QVERIFY(!sheet.isItemVisible(IDCANCEL));
        QVERIFY(!sheet.isItemVisible(ID_APPLY_NOW));
        QCOMPARE(sheet.itemText(IDHELP), QStringLiteral("&Help"));
        QVERIFY(sheet.hasTimer(kPollTimer));
        QCOMPARE(TheMainSheet(), &sheet);
    }

    void startupExchanges_data()
    {
        QTest::addColumn<QString>("osVersion");
        QTest::addColumn<QString>("zcFlags");
        QTest::addColumn<bool>("externalConfig");
        QTest::newRow("Linux") << ""
                               << "" << true;
        QTest::newRow("XP, no ControlFlags: managed") << "2.5.1"
                                                      << "" << false;
        QTest::newRow("XP, flags 0xC000: managed") << "2.5.1"
                                                   << "0xC000" << false;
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
        sim = std::make_unique<testing_support::SimProcess>();
        QVERIFY(sim->ready());
        if (!zcFlags.isEmpty())
            QCOMPARE(Sim({"set", "zc-flags", zcFlags.toStdString()}).exitCode, 0);
        adapter::SetOsVersionCode(adapter::GetOsVersionCode(
            platform::ParseOsVersion(osVersion.isEmpty() ? "0.0.0" : osVersion.toLatin1().constData())));

        CK9172uiDlg sheet(kCaption, "k9172ui", "k9172ui");
        sheet.Create();
        QStringList expected{"open"};
        if (externalConfig)
            expected << "SET CMD_EXTERNAL_CONFIG 0";
        expected << "QUERY CMD_RADIO_STATE 2"
                 << "SET CMD_RADIO 2";
        QCOMPARE(Exchanges(), expected);
        QCOMPARE(sheet.m_zeroConfigManaged, osVersion == "2.5.1" && !externalConfig ? 1 : 0);
    }

    void hardwareSwitchIsReadAtStartup()
    {
        sim = std::make_unique<testing_support::SimProcess>();
        QVERIFY(sim->ready());
        QCOMPARE(Sim({"set", "hardware-switch", "1"}).exitCode, 0);
        CK9172uiDlg sheet(kCaption, "k9172ui", "k9172ui");
        sheet.Create();
        QCOMPARE(sheet.m_hardwareSwitch, 1);
    }

    void exitTellsTheDriverBeforeClosing()
    {
        sim = std::make_unique<testing_support::SimProcess>();
        QVERIFY(sim->ready());
        CK9172uiDlg sheet(kCaption, "k9172ui s", "k9172ui");
        QTimer::singleShot(0, [&] { sheet.OnCommand(IDCANCEL, BN_CLICKED); });
        QCOMPARE(sheet.DoModal(), IDCANCEL);
        const QStringList log = Exchanges();
        QCOMPARE(log.mid(log.size() - 4),
                 (QStringList{"close", "open", "SET CMD_EXTERNAL_CONFIG 0", "close"}));
        QCOMPARE(json::parse(Sim({"status"}).out)["external_config"].get<int>(), 1);
        QVERIFY(!sheet.hasTimer(kPollTimer));
    }

    void noAdapterSendsNothingButTheTimerRuns()
    {
        CK9172uiDlg sheet(kCaption, "k9172ui s", "k9172ui");
        sheet.Create();
        QVERIFY(sheet.hasTimer(kPollTimer));
        QCOMPARE(sheet.m_radioOn, 1);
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
        CK9172uiDlg sheet(kCaption, "k9172ui s", "k9172ui");
        sheet.Create();
        sheet.ShowWindow(true);
        QVERIFY(sheet.IsWindowVisible());
        if (how == 0)
            QTest::mouseClick(sheet.itemWidget(IDOK), Qt::LeftButton);
        else if (how == 1)
            sheet.host()->showMinimized();
        else
            sheet.host()->close();
        QTRY_VERIFY(!sheet.IsWindowVisible());
        QVERIFY(sheet.host());
    }

    void firstTickHidesUnlessStartedShown_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("visible");
        QTest::newRow("s") << "k9172ui s" << true;
        QTest::newRow("no signal") << "k9172ui" << false;
        QTest::newRow("quoted path") << "\"/opt/my apps/k9172ui\"" << false;
    }

    void firstTickHidesUnlessStartedShown()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, visible);
        sim = std::make_unique<testing_support::SimProcess>();
        QVERIFY(sim->ready());
        CK9172uiDlg sheet(kCaption, commandLine.toStdString(), "k9172ui");
        sheet.Create();
        sheet.ShowWindow(true);
        sheet.OnTimer(kPollTimer);
        QCOMPARE(sheet.IsWindowVisible(), visible);
        sheet.ShowWindow(true);
        sheet.OnTimer(kPollTimer);
        QVERIFY(sheet.IsWindowVisible());
    }

    void alwaysOnTopTogglesWithItsCheckMark()
    {
        CK9172uiDlg sheet(kCaption, "k9172ui s", "k9172ui");
        sheet.Create();
        QCOMPARE(sheet.systemMenuTexts(), (QStringList{"&Close", "Mi&nimize", "", "Always on &Top"}));
        sheet.OnSysCommand(ID_ALWAYS_ON_TOP);
        QVERIFY(sheet.IsTopmost());
        QVERIFY(sheet.IsSystemMenuChecked(ID_ALWAYS_ON_TOP));
        QVERIFY(sheet.m_alwaysOnTop);
        sheet.OnSysCommand(ID_ALWAYS_ON_TOP);
        QVERIFY(!sheet.IsTopmost());
        QVERIFY(!sheet.IsSystemMenuChecked(ID_ALWAYS_ON_TOP));
        QVERIFY(!sheet.m_alwaysOnTop);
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
        CK9172uiDlg sheet(kCaption, "k9172ui s", "k9172ui");
        sheet.Create();
        sheet.SetActivePage(tab);
        QTest::mouseClick(sheet.itemWidget(IDHELP), Qt::LeftButton);
        QCOMPARE(LastHelpContext(), context);
        QCOMPARE(CK9172uiDlg::HelpContextForTab(5), 1100);
        QCOMPARE(CK9172uiDlg::HelpContextForTab(6), 1000);
    }

    void damagedHiveIsToldOnce()
    {
        testing_support::WriteFile(runtime->userHive(), "not a hive");
        QStringList shown;
        SetMessageBoxHook([&](const QString& text, const QString&, unsigned) {
            shown << text;
            return IDOK;
        });
        CK9172uiDlg sheet(kCaption, "k9172ui s", "k9172ui");
        sheet.Create();
        profiles::GetProfileInt("Profile", "Entries", 0);
        sheet.OnTimer(kPollTimer);
        sheet.OnTimer(kPollTimer);
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].contains(QString::fromStdString(runtime->userHive() + ".corrupt-")));
    }

    void secondInstanceShowsOrCloses()
    {
        CK9172uiDlg sheet(kCaption, "k9172ui", "k9172ui");
        QTimer::singleShot(0, [&] {
            sheet.ShowWindow(false);
            std::thread show([] {
                QCOMPARE(platform::SendToInstance("k9172ui", platform::InstanceRequest::Show),
                         platform::InstanceAnswer::Done);
            });
            QTRY_VERIFY(sheet.IsWindowVisible());
            show.join();
            std::thread close([] { platform::SendToInstance("k9172ui", platform::InstanceRequest::Close); });
            QTRY_VERIFY(!sheet.isRunning());
            close.join();
        });
        QCOMPARE(sheet.DoModal(), IDCANCEL);
        QCOMPARE(platform::SendToInstance("k9172ui", platform::InstanceRequest::Show),
                 platform::InstanceAnswer::NoInstance);
    }

private:
    std::unique_ptr<testing_support::TempRuntime> runtime;
    std::unique_ptr<testing_support::SimProcess> sim;
};

QTEST_MAIN(MainSheetTest)
#include "main_sheet_test.moc"
