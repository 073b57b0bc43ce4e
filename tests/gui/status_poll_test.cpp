// The status poll against the simulated adapter, its ticks driven by the test: the tray states, the
// Status and Version pages, surveys and the radio switch.

#include "adapter/os_version_code.h"
#include "app/main_sheet.h"
#include "framework/message_box.h"
#include "framework/notify_icon.h"
#include "platform/registry.h"
#include "profiles/profile_store.h"
#include "sim/device_registration.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_runtime.h"

#include <QtTest>
#include <nlohmann/json.hpp>

#include <sstream>
#include <thread>

using namespace framework;
using nlohmann::json;
using testing_support::Sim;

namespace {

json SimStatus()
{
    return json::parse(Sim({"status"}).out);
}

bool WaitForSim(int state)
{
    for (int i = 0; i < 60; ++i) {
        if (SimStatus()["connection_state"] == state)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

} // namespace

class StatusPollTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Window::SetManualTimers(true);
        NotifyIcon::SetAvailableOverride(true);
        SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDOK; });
        SetPopupMenuHook([this](const res::Menu&, int, const std::set<int>& checked) {
            menuChecks = checked;
            return menuAnswer;
        });
    }

    void init()
    {
        runtime = std::make_unique<testing_support::TempRuntime>();
        profiles::SetRegistryRoot("Orvex Wireless", "k9172ui");
        adapter::SetOsVersionCode(0);
        sim = std::make_unique<testing_support::SimProcess>();
        QVERIFY(sim->ready());
        QVERIFY(WaitForSim(15)); // the demo world's open network, joined at power-up
        sheet = std::make_unique<CK9172uiDlg>(QStringLiteral("Orvex K9172A Windows Configuration Utility"),
                                              "k9172ui s", "k9172ui");
        sheet->Create();
        sheet->ShowWindow(true);
    }

    void cleanup()
    {
        sheet.reset();
        sim.reset();
        runtime.reset();
    }

    void startsConnectedWithOneApplyThroughTheReturnHandling()
    {
        tick();
        QCOMPARE(QString::fromStdString(sheet->m_networkName), QStringLiteral("Orchard"));
        QCOMPARE(sheet->m_trayState, 1);
        QCOMPARE(sheet->trayIcon().tip(), QStringLiteral("Not Connected"));
        QCOMPARE(testing_support::SimLogged("CMD_APPLY"), 0);
        tick();
        QCOMPARE(testing_support::SimLogged("CMD_APPLY"), 1);
        QCOMPARE(sheet->trayIcon().iconId(), IDI_CONNECTED);
        QCOMPARE(sheet->trayIcon().tip(), QStringLiteral("Connected to Orchard"));
        QVERIFY(WaitForSim(15));
        tick(6);
        QCOMPARE(testing_support::SimLogged("CMD_APPLY"), 1);
        const k9172status& status = sheet->m_statusPage;
        QCOMPARE(status.itemText(IDC_CONNECTION_STATUS), QStringLiteral("Connected to 00:50:18:2A:11:01"));
        QCOMPARE(status.itemText(IDC_SSID), QStringLiteral("Orchard"));
        QCOMPARE(status.itemText(IDC_OPERATION_MODE), QStringLiteral("Infrastructure"));
        QCOMPARE(status.itemText(IDC_CURRENT_CHANNEL), QStringLiteral("6 "));
        QCOMPARE(status.itemText(IDC_MAC_ADDRESS), QStringLiteral("00:0A:91:72:A0:01"));
        QVERIFY(status.position(IDC_LINK_QUALITY_BAR) > 50);
        const int signal = status.position(IDC_SIGNAL_BAR); // signal 60, give or take 2, maps to 96..98
        QVERIFY(signal >= 96 && signal <= 98);
    }

    void decodesEverySecondTick()
    {
        settle();
        const int before = testing_support::SimLogged("CMD_CONNECTION_STATE");
        const int samples = testing_support::SimLogged("CMD_LINK_QUALITY");
        tick(6);
        QCOMPARE(testing_support::SimLogged("CMD_CONNECTION_STATE") - before, 3);
        QCOMPARE(testing_support::SimLogged("CMD_LINK_QUALITY") - samples, 6);
    }

    void unplugAndPlug()
    {
        settle();
        QVERIFY(sheet->trayIcon().isShown());
        QCOMPARE(Sim({"unplug"}).exitCode, 0);
        tick();
        QCOMPARE(sheet->m_trayState, 3);
        QVERIFY(!sheet->trayIcon().isShown());
        QVERIFY(!sheet->IsWindowVisible());
        QCOMPARE(sheet->m_statusPage.m_connectionStatus, QStringLiteral("No Device"));
        QCOMPARE(sheet->m_versionPage.m_driverVersion, QStringLiteral("not exist"));
        QVERIFY(!sheet->m_statusPage.isItemEnabled(IDC_SSID));

        const int configs = testing_support::SimLogged("CMD_EXTERNAL_CONFIG");
        const int radios = testing_support::SimLogged("CMD_RADIO");
        const int applies = testing_support::SimLogged("CMD_APPLY");
        QCOMPARE(Sim({"plug"}).exitCode, 0);
        tick();
        QVERIFY(sheet->trayIcon().isShown());
        QVERIFY(!sheet->IsWindowVisible()); // the window stays hidden
        QCOMPARE(testing_support::SimLogged("CMD_EXTERNAL_CONFIG"), configs + 1);
        QCOMPARE(testing_support::SimLogged("CMD_RADIO"), radios + 1);
        QCOMPARE(testing_support::SimLogged("CMD_APPLY"), applies + 1);
        QVERIFY(sheet->m_statusPage.isItemEnabled(IDC_SSID));
    }

    void adapterRemovedRightAfterANewNameIsNoticed()
    {
        tick();
        QCOMPARE(QString::fromStdString(sheet->m_networkName), QStringLiteral("Orchard"));
        QCOMPARE(Sim({"unplug"}).exitCode, 0);
        tick();
        QCOMPARE(sheet->m_trayState, 3);
        QVERIFY(!sheet->trayIcon().isShown());
        QCOMPARE(Sim({"plug"}).exitCode, 0);
        tick();
        QVERIFY(sheet->trayIcon().isShown());
        QCOMPARE(testing_support::SimLogged("CMD_APPLY"), 1);
    }

    void versionTextsFollowTheAdapter()
    {
        QCOMPARE(sheet->m_versionPage.m_utilityVersion, QStringLiteral(" 0.50. 224.2004"));
        settle();
        QCOMPARE(sheet->m_versionPage.m_driverVersion, QStringLiteral("1.0.2.3"));
        QCOMPARE(sheet->m_versionPage.m_firmwareVersion, QStringLiteral("1.4.1.7"));
        QCOMPARE(sheet->m_versionPage.m_hardwareVersion, QStringLiteral("Zem K9172A"));
        sheet->SetActivePage(4);
        QCOMPARE(sheet->m_versionPage.itemText(IDC_DRIVER_VERSION), QStringLiteral("1.0.2.3"));
        QVERIFY(!sheet->m_versionPage.isItemVisible(IDC_HARDWARE_VERSION));
    }

    void wepKeyErrorNeedsWepOn()
    {
        settle();
        QCOMPARE(sheet->m_trayState, 1);
        QCOMPARE(Sim({"set", "wep-key-error", "1"}).exitCode, 0);
        tick(2);
        QCOMPARE(sheet->m_trayState, 1); // the record's WepControl is 0
        auto& hive = platform::GetHive(platform::RootKey::LocalMachine);
        hive.setValue(std::string(sim::kClassRoot) + sim::DriverKeyName(), "WepControl",
                      platform::RegType::Sz, "1", 1);
        sheet->LoadDriverParameters();
        tick(2);
        QCOMPARE(sheet->m_trayState, 4);
        QCOMPARE(sheet->trayIcon().iconId(), IDI_TROUBLE);
        QCOMPARE(sheet->trayIcon().tip(), QStringLiteral("WEP KEY ERROR"));
    }

    void radioOffAndOn_data()
    {
        QTest::addColumn<bool>("hardwareSwitch");
        QTest::newRow("software switch") << false;
        QTest::newRow("hardware switch") << true;
    }

    void radioOffAndOn()
    {
        QFETCH(bool, hardwareSwitch);
        settle();
        k9172status& status = sheet->m_statusPage;
        if (!hardwareSwitch) {
            QVERIFY(status.isItemVisible(IDC_RADIO_BUTTON));
            QTest::mouseClick(status.itemWidget(IDC_RADIO_BUTTON), Qt::LeftButton);
            QCOMPARE(status.itemText(IDC_RADIO_BUTTON), QStringLiteral("Radio On"));
            QCOMPARE(status.itemText(IDC_RADIO_NOTE), QStringLiteral("<< Now is radio off >>"));
        } else {
            QCOMPARE(Sim({"set", "hardware-switch", "1"}).exitCode, 0);
            sheet->m_hardwareSwitch = 1;
            QCOMPARE(Sim({"set", "radio-state", "0"}).exitCode, 0);
        }
        tick(4);
        QCOMPARE(sheet->m_radioOn, 0);
        QCOMPARE(sheet->m_trayState, 2);
        QCOMPARE(status.itemText(IDC_CONNECTION_STATUS), hardwareSwitch
                                                             ? QStringLiteral("<< VOV Hardware Radio off >>")
                                                             : QStringLiteral("<< Radio off >>"));
        QCOMPARE(status.itemText(IDC_OPERATION_MODE), QString());
        QCOMPARE(status.isItemVisible(IDC_RADIO_BUTTON), !hardwareSwitch);
        if (hardwareSwitch)
            return;

        const int applies = testing_support::SimLogged("CMD_APPLY");
        QTest::mouseClick(status.itemWidget(IDC_RADIO_BUTTON), Qt::LeftButton);
        QCOMPARE(status.itemText(IDC_RADIO_BUTTON), QStringLiteral("Radio Off"));
        QCOMPARE(status.itemText(IDC_RADIO_NOTE), QString());
        QCOMPARE(testing_support::SimLogged("CMD_APPLY"), applies + 1);
        QVERIFY(WaitForSim(15));
        tick(2);
        QCOMPARE(sheet->m_trayState, 1);
    }

    void surveyEveryThirtyTicksWithoutAConnection()
    {
        sheet->SetActivePage(2);
        QCOMPARE(Sim({"set", "connection-state", "3"}).exitCode, 0);
        tick(61);
        QCOMPARE(sheet->m_trayState, 2);
        QCOMPARE(sheet->m_statusPage.m_connectionStatus, QStringLiteral("join timeout"));
        QCOMPARE(testing_support::SimLogged("CMD_SCAN"), 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        tick();
        const k9172sitesurvey& survey = sheet->m_surveyPage;
        QCOMPARE(survey.m_scanCount, 4u);
        QCOMPARE(survey.itemText(IDC_NETWORK_COUNT), QStringLiteral("4"));
        QCOMPARE(survey.rowCount(IDC_NETWORK_LIST), 4);
        QCOMPARE(survey.rowText(IDC_NETWORK_LIST, 1, 0), QStringLiteral("Millhouse"));
        QCOMPARE(survey.rowText(IDC_NETWORK_LIST, 1, 3), QStringLiteral("WEP"));
        QCOMPARE(survey.rowText(IDC_NETWORK_LIST, 2, 3), QStringLiteral("WPA-PSK(TKIP)"));
        QCOMPARE(survey.rowText(IDC_NETWORK_LIST, 3, 1), QStringLiteral("IBSS"));
        QCOMPARE(survey.rowText(IDC_NETWORK_LIST, 0, 5), QStringLiteral("00:50:18:2A:11:01"));
    }

    void surveyListsFifteenAndNamesAreShownSafely()
    {
        sheet->SetActivePage(2);
        for (int i = 0; i < 20; ++i) {
            char bssid[18];
            std::snprintf(bssid, sizeof bssid, "00:50:18:00:01:%02x", i);
            const json network = {{"bssid", bssid},   {"ssid", "<b>Net\x07" + std::to_string(i) + "</b>"},
                                  {"kind", "AP"},     {"channel", 2},
                                  {"privacy", false}, {"wpa", false},
                                  {"signal", 20},     {"link_quality", 60}};
            QCOMPARE(Sim({"network", "add", network.dump()}).exitCode, 0);
        }
        sheet->m_scanDelay = false;
        sheet->SendMessage(WM_START_SURVEY);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        tick();
        const k9172sitesurvey& survey = sheet->m_surveyPage;
        QCOMPARE(survey.itemText(IDC_NETWORK_COUNT), QStringLiteral("24"));
        QCOMPARE(survey.rowCount(IDC_NETWORK_LIST), 15);
        QCOMPARE(survey.rowText(IDC_NETWORK_LIST, 4, 0), QStringLiteral("<b>Net\uFFFD0</b>"));
    }

    void searchWaitsWithoutFreezingTheWindow()
    {
        settle();
        sheet->SetActivePage(2);
        Window::SetManualTimers(false);
        QTest::mouseClick(sheet->m_surveyPage.itemWidget(IDC_SEARCH), Qt::LeftButton);
        // The click has returned while the survey is still waiting: the window goes on meanwhile.
        QVERIFY(!sheet->m_surveyPage.isItemEnabled(IDC_SEARCH));
        QVERIFY(!sheet->m_scanPending);
        QCOMPARE(testing_support::SimLogged("CMD_SCAN"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(sheet->m_scanPending, 10000);
        QVERIFY(sheet->m_surveyPage.isItemEnabled(IDC_SEARCH));
        Window::SetManualTimers(true);
    }

    void trayTipAndMenu()
    {
        sheet->m_networkName = std::string(32, 'N');
        sheet->ApplyTrayState(1);
        QCOMPARE(sheet->trayIcon().tip().size(), 45);
        sheet->m_networkName = "<i>x</i>\n";
        sheet->ApplyTrayState(1);
        QCOMPARE(sheet->trayIcon().tip(), QStringLiteral("Connected to <i>x</i>\uFFFD"));
        sheet->ApplyTrayState(2);
        QCOMPARE(sheet->trayIcon().iconId(), IDI_NOT_CONNECTED);
        QCOMPARE(sheet->trayIcon().tip(), QStringLiteral("Not Connected"));

        // Right click on a shown window: no menu.
        menuAnswer = 0;
        menuChecks = {99};
        sheet->OnTrayNotify(WM_RBUTTONDOWN);
        QCOMPARE(menuChecks, std::set<int>{99});
        // Hidden: the menu, with "always on top" checked by the flag; its choice is carried out.
        sheet->ShowWindow(false);
        menuAnswer = ID_ALWAYS_ON_TOP;
        sheet->OnTrayNotify(WM_RBUTTONDOWN);
        QCOMPARE(menuChecks, std::set<int>{});
        QVERIFY(sheet->IsWindowVisible());
        QVERIFY(sheet->m_alwaysOnTop);
        sheet->ShowWindow(false);
        menuAnswer = ID_OPEN_WINDOW;
        sheet->OnTrayNotify(WM_RBUTTONDOWN);
        QCOMPARE(menuChecks, std::set<int>{1});
        QVERIFY(sheet->IsWindowVisible());
        sheet->ShowWindow(false);
        sheet->OnTrayNotify(WM_LBUTTONDOWN);
        QVERIFY(sheet->IsWindowVisible());
    }

    void withoutANotificationAreaHidingMinimizes()
    {
        NotifyIcon::SetAvailableOverride(false);
        sheet->OnCommand(IDOK, BN_CLICKED);
        QVERIFY(sheet->IsMinimized());
        NotifyIcon::SetAvailableOverride(true);
    }

private:
    // Through the first connection's return handling to the connected state.
    void settle()
    {
        tick(2);
        QVERIFY(WaitForSim(15));
        tick(2);
        QCOMPARE(sheet->m_trayState, 1);
    }

    void tick(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            sheet->OnTimer(kPollTimer);
            QCoreApplication::processEvents();
        }
    }

    std::unique_ptr<testing_support::TempRuntime> runtime;
    std::unique_ptr<testing_support::SimProcess> sim;
    std::unique_ptr<CK9172uiDlg> sheet;
    unsigned menuAnswer = 0;
    std::set<int> menuChecks;
};

QTEST_MAIN(StatusPollTest)
#include "status_poll_test.moc"
