// The status poll against the simulated adapter, its ticks driven by the test: the tray states, the
// Status and Version pages, surveys and the radio switch.

#include "driver/adapter_discovery.h"
#include "framework/message_box.h"
#include "framework/notify_icon.h"
#include "gui/main_sheet.h"
#include "platform/registry.h"
#include "profiles/driver_parameters.h"
#include "profiles/profile_store.h"
#include "res/icons.h"
#include "res/menus.h"
#include "sim/device_registration.h"
#include "tests/support/sheet_fixture.h"

#include <QtTest>
#include <nlohmann/json.hpp>

#include <csignal>

using namespace framework;
using driver::TrayState;
using nlohmann::json;
using testing_support::Sim;
using testing_support::SimLogged;
using testing_support::WaitForSimState;

namespace {

using Status = k9172status;
using Survey = k9172sitesurvey;

// One committed profile, listed, current and active, on the demo world's open network.
void StoreActiveProfile(const char* name, const char* ssid)
{
    const std::string section = profiles::ProfileSection(name);
    profiles::WriteProfileString(section, "SSID", ssid);
    profiles::WriteProfileInt(section, "NetworkType", 1);
    profiles::WriteProfileInt(section, "valid", 1);
    profiles::WriteProfileInt("Profile", "Entries", 1);
    profiles::WriteProfileString("Profile", "Profile#0", name);
    profiles::WriteProfileString("Profile", "CurrentProfile", name);
    profiles::WriteProfileString("Profile", "ActiveProfile", name);
}

// The adapter parameter key, where the driver finds its start-up parameters.
std::string AdapterKey()
{
    char driverKey[driver::kDriverKeySize] = {};
    driver::FindAdapter(driverKey);
    return profiles::AdapterParameterBasePath(0) + driverKey;
}

} // namespace

class StatusPollTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SetPopupMenuHook([this](const res::Menu&, int, const std::set<int>& checked,
                                const std::vector<framework::PopupEntry>&) {
            menuChecks = checked;
            return menuAnswer;
        });
    }

    void init()
    {
        testing_support::FailOnControlWarnings();
        fixture = testing_support::JoinedDemoFixture();
        QVERIFY(fixture != nullptr);
        sheet = &fixture->MakeSheet();
    }

    void cleanup() { fixture.reset(); }

    // The first connection goes through the return handling once; mended: its apply leaves the link, which is
    // up with the settings the adapter parameter key holds (no profile is active), as it is.
    void startsConnectedThroughTheReturnHandlingWithoutDroppingTheLink()
    {
        tick();
        QCOMPARE(QString::fromStdString(sheet->state().networkName), QStringLiteral("Orchard"));
        QCOMPARE(sheet->state().trayState, TrayState::Connected);
        QCOMPARE(sheet->trayIcon().tip(), QStringLiteral("Not Connected"));
        QCOMPARE(SimLogged("CMD_APPLY"), 0);
        tick();
        QCOMPARE(SimLogged("CMD_APPLY"), 0);
        QCOMPARE(sheet->trayIcon().iconId(), res::IDI_CONNECTED);
        QCOMPARE(sheet->trayIcon().tip(), QStringLiteral("Connected to Orchard"));
        QVERIFY(WaitForSimState(15));
        tick(6);
        QCOMPARE(SimLogged("CMD_APPLY"), 0);
        const k9172status& status = sheet->m_statusPage;
        QCOMPARE(status.itemText(Status::IDC_CONNECTION_STATUS),
                 QStringLiteral("Connected to 00:50:18:2A:11:01"));
        QCOMPARE(status.itemText(Status::IDC_SSID), QStringLiteral("Orchard"));
        QCOMPARE(status.itemText(Status::IDC_OPERATION_MODE), QStringLiteral("Infrastructure"));
        QCOMPARE(status.itemText(Status::IDC_CURRENT_CHANNEL), QStringLiteral("6 "));
        QCOMPARE(status.itemText(Status::IDC_MAC_ADDRESS), QStringLiteral("00:0A:91:72:A0:01"));
        QVERIFY(status.position(Status::IDC_LINK_QUALITY_BAR) > 50);
        const int signal =
            status.position(Status::IDC_SIGNAL_BAR); // signal 60, give or take 2, maps to 96..98
        QVERIFY(signal >= 96 && signal <= 98);
    }

    // Mended: an apply the user did not ask for (at start, and on the first visit to Profile Setting) never
    // drops a link that is up with the active profile's settings; a changed profile joins again, as Re-join
    // does.
    void aStartKeepsALinkUpWithTheActiveProfile_data()
    {
        QTest::addColumn<QString>("change"); // made between the first start and the second
        QTest::addColumn<int>("applies");
        QTest::newRow("nothing") << "" << 0;
        QTest::newRow("no active profile") << "none" << 0;
        QTest::newRow("a changed beacon interval") << "beacon" << 1;
        QTest::newRow("a key changed behind the utility's back") << "key" << 1;
    }

    void aStartKeepsALinkUpWithTheActiveProfile()
    {
        QFETCH(QString, change);
        QFETCH(int, applies);
        StoreActiveProfile("Home", "Orchard");
        // The first start writes the profile into the adapter parameter key, and the adapter joins with it.
        settle();
        QCOMPARE(SimLogged("CMD_APPLY"), 1);
        QVERIFY(WaitForSimState(15));
        if (change == "none")
            profiles::WriteProfileString("Profile", "ActiveProfile", "");
        else if (change == "beacon")
            profiles::WriteProfileInt(profiles::ProfileSection("Home"), "Beacon", 300);
        else if (change == "key")
            platform::GetHive(platform::RootKey::LocalMachine)
                .setValue(AdapterKey(), "BeaconInterval", platform::RegType::Sz, "50", 2);

        sheet = &fixture->RestartSheet();
        const int before = SimLogged("CMD_APPLY");
        sheet->SetActivePage(1); // before the first tick: the page does not know the link yet
        tick(4);
        QCOMPARE(SimLogged("CMD_APPLY") - before, applies);
        if (applies == 0)
            QCOMPARE(sheet->state().trayState, TrayState::Connected);
        QTest::mouseClick(sheet->m_profilePage.itemWidget(k9172profile::IDC_REJOIN), Qt::LeftButton);
        QCOMPARE(SimLogged("CMD_APPLY") - before, applies + 1);
    }

    // Mended: the Status page names the active profile from the start, not only once Profile Setting is
    // shown.
    void theStatusPageNamesTheActiveProfileFromTheStart()
    {
        QCOMPARE(sheet->m_statusPage.itemText(Status::IDC_PROFILE), QStringLiteral("Default"));
        StoreActiveProfile("Home", "Orchard");
        sheet = &fixture->RestartSheet();
        QCOMPARE(sheet->m_statusPage.itemText(Status::IDC_PROFILE), QStringLiteral("Home"));
        settle();
        QCOMPARE(sheet->m_statusPage.itemText(Status::IDC_PROFILE), QStringLiteral("Home"));
    }

    void decodesEverySecondTick()
    {
        settle();
        const int before = SimLogged("CMD_CONNECTION_STATE");
        const int samples = SimLogged("CMD_LINK_QUALITY");
        tick(6);
        QCOMPARE(SimLogged("CMD_CONNECTION_STATE") - before, 3);
        QCOMPARE(SimLogged("CMD_LINK_QUALITY") - samples, 6);
    }

    void unplugAndPlug()
    {
        settle();
        QVERIFY(sheet->trayIcon().isShown());
        QCOMPARE(Sim({"unplug"}).exitCode, 0);
        tick();
        QCOMPARE(sheet->state().trayState, TrayState::NoAdapter);
        QVERIFY(!sheet->trayIcon().isShown());
        QVERIFY(!sheet->IsWindowVisible());
        QCOMPARE(sheet->m_statusPage.m_connectionStatus, QStringLiteral("No Device"));
        QCOMPARE(sheet->m_versionPage.m_driverVersion, QStringLiteral("not exist"));
        QVERIFY(!sheet->m_statusPage.isItemEnabled(Status::IDC_SSID));

        const int configs = SimLogged("CMD_EXTERNAL_CONFIG");
        const int radios = SimLogged("CMD_RADIO");
        const int applies = SimLogged("CMD_APPLY");
        QCOMPARE(Sim({"plug"}).exitCode, 0);
        tick();
        QVERIFY(sheet->trayIcon().isShown());
        QVERIFY(!sheet->IsWindowVisible()); // the window stays hidden
        QCOMPARE(SimLogged("CMD_EXTERNAL_CONFIG"), configs + 1);
        QCOMPARE(SimLogged("CMD_RADIO"), radios + 1);
        QCOMPARE(SimLogged("CMD_APPLY"), applies + 1);
        QVERIFY(sheet->m_statusPage.isItemEnabled(Status::IDC_SSID));
    }

    void adapterRemovedRightAfterANewNameIsNoticed()
    {
        tick();
        QCOMPARE(QString::fromStdString(sheet->state().networkName), QStringLiteral("Orchard"));
        QCOMPARE(Sim({"unplug"}).exitCode, 0);
        tick();
        QCOMPARE(sheet->state().trayState, TrayState::NoAdapter);
        QVERIFY(!sheet->trayIcon().isShown());
        QCOMPARE(Sim({"plug"}).exitCode, 0);
        tick();
        QVERIFY(sheet->trayIcon().isShown());
        QCOMPARE(SimLogged("CMD_APPLY"), 1);
    }

    // A query that fails once changes nothing it would have set: no re-join, the name and tip stay.
    void aFailedQueryChangesNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("SSID") << "CMD_SSID";
        QTest::newRow("network type") << "CMD_NETWORK_TYPE";
        QTest::newRow("connection state") << "CMD_CONNECTION_STATE";
    }

    void aFailedQueryChangesNothing()
    {
        QFETCH(QString, command);
        settle();
        const int applies = SimLogged("CMD_APPLY");
        QCOMPARE(Sim({"fail", command.toStdString(), "2"}).exitCode, 0);
        tick(6);
        QCOMPARE(SimLogged("CMD_APPLY"), applies);
        QCOMPARE(sheet->m_statusPage.itemText(Status::IDC_SSID), QStringLiteral("Orchard"));
        QCOMPARE(sheet->trayIcon().tip(), QStringLiteral("Connected to Orchard"));
        QCOMPARE(sheet->state().trayState, TrayState::Connected);
    }

    // A driver that stops answering is a failed exchange, not a frozen window: the adapter counts as gone
    // until it answers again, and its return is handled once.
    void aStoppedDriverIsGoneUntilItAnswersAgain()
    {
        settle();
        const int applies = SimLogged("CMD_APPLY");
        QCOMPARE(::kill(fixture->sim()->pid(), SIGSTOP), 0);
        tick(2);
        QCOMPARE(sheet->state().trayState, TrayState::NoAdapter);
        QVERIFY(!sheet->trayIcon().isShown());
        QCOMPARE(::kill(fixture->sim()->pid(), SIGCONT), 0);
        tick();
        QVERIFY(sheet->trayIcon().isShown());
        // The adapter stayed joined with the settings it had: the return's apply leaves the link up.
        QCOMPARE(SimLogged("CMD_APPLY"), applies);
        QVERIFY(WaitForSimState(15));
        tick(4);
        QCOMPARE(SimLogged("CMD_APPLY"), applies);
        QCOMPARE(sheet->state().trayState, TrayState::Connected);
    }

    // A driver that misses the deadline on one tick is a slow one, not a missing one: nothing is taken for
    // gone and no return is handled after it. Silent on the next tick too, it is gone, and its answer again
    // is a return, handled once.
    void aDriverSilentOnceIsSlowNotGone_data()
    {
        QTest::addColumn<int>("silentTicks");
        QTest::addColumn<bool>("gone");
        QTest::newRow("one tick") << 1 << false;
        QTest::newRow("two ticks") << 2 << true;
    }

    void aDriverSilentOnceIsSlowNotGone()
    {
        QFETCH(int, silentTicks);
        QFETCH(bool, gone);
        settle();
        const int configs = SimLogged("CMD_EXTERNAL_CONFIG");
        const int applies = SimLogged("CMD_APPLY");
        QCOMPARE(::kill(fixture->sim()->pid(), SIGSTOP), 0);
        tick(silentTicks);
        const bool missing = sheet->state().trayState == TrayState::NoAdapter;
        const bool iconShown = sheet->trayIcon().isShown();
        const bool versionsGone = sheet->m_versionPage.m_driverVersion == k9172about::kNotExist;
        QCOMPARE(::kill(fixture->sim()->pid(), SIGCONT), 0);
        QCOMPARE(missing, gone);
        QCOMPARE(iconShown, !gone);
        QCOMPARE(versionsGone, gone);
        tick(4);
        QCOMPARE(sheet->state().trayState, TrayState::Connected);
        QCOMPARE(sheet->trayIcon().tip(), QStringLiteral("Connected to Orchard"));
        QCOMPARE(SimLogged("CMD_EXTERNAL_CONFIG"), configs + (gone ? 1 : 0));
        QCOMPARE(SimLogged("CMD_APPLY"), applies);
    }

    // Samples that fail leave the shown link quality as it was; the mapped value is never mapped again.
    void failedSamplesLeaveTheLinkQuality()
    {
        settle();
        tick(); // the tick after a decoding
        const QString shown = sheet->m_statusPage.itemText(Status::IDC_LINK_QUALITY_TEXT);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(Sim({"fail", "CMD_LINK_QUALITY", "2"}).exitCode, 0);
        tick(2);
        QCOMPARE(sheet->m_statusPage.itemText(Status::IDC_LINK_QUALITY_TEXT), shown);
    }

    void theAdapterThatReturnsHasItsSwitchReadAgain()
    {
        settle();
        QCOMPARE(sheet->state().hardwareSwitch, 0);
        QCOMPARE(Sim({"unplug"}).exitCode, 0);
        tick();
        QCOMPARE(Sim({"set", "hardware-switch", "1"}).exitCode, 0);
        QCOMPARE(Sim({"plug"}).exitCode, 0);
        tick();
        QCOMPARE(sheet->state().hardwareSwitch, 1);
        QVERIFY(!sheet->m_statusPage.isItemVisible(Status::IDC_RADIO_BUTTON));
    }

    void withoutANotificationAreaARemovedAdapterMinimizes()
    {
        NotifyIcon::SetAvailableOverride(false);
        settle();
        QCOMPARE(Sim({"unplug"}).exitCode, 0);
        tick();
        NotifyIcon::SetAvailableOverride(true);
        QCOMPARE(sheet->state().trayState, TrayState::NoAdapter);
        QVERIFY(sheet->IsMinimized());
        sheet->ShowWindow(true);
        QVERIFY(!sheet->IsMinimized());
    }

    // The count is the driver's: however large, it never keeps the user on the page.
    void aLargeSurveyCountDoesNotHoldTheUser()
    {
        sheet->SetActivePage(2);
        sheet->m_surveyPage.m_networkCountText = QStringLiteral("12345");
        sheet->m_surveyPage.SendMessage(WM_PAGE_REFRESH);
        QCOMPARE(sheet->m_surveyPage.itemText(Survey::IDC_NETWORK_COUNT), QStringLiteral("12345"));
        sheet->SetActivePage(0);
        QCOMPARE(sheet->GetActiveIndex(), 0);
        QVERIFY(fixture->messages.isEmpty());
    }

    void versionTextsFollowTheAdapter()
    {
        QCOMPARE(sheet->m_versionPage.m_utilityVersion, QStringLiteral(" 0.50. 224.2004"));
        settle();
        QCOMPARE(sheet->m_versionPage.m_driverVersion, QStringLiteral("1.0.2.3"));
        QCOMPARE(sheet->m_versionPage.m_firmwareVersion, QStringLiteral("1.4.1.7"));
        QCOMPARE(sheet->m_versionPage.m_hardwareVersion, QStringLiteral("Zem K9172A"));
        sheet->SetActivePage(4);
        QCOMPARE(sheet->m_versionPage.itemText(k9172about::IDC_DRIVER_VERSION), QStringLiteral("1.0.2.3"));
        QVERIFY(!sheet->m_versionPage.isItemVisible(k9172about::IDC_HARDWARE_VERSION));
    }

    // Every value on the Status and Version pages is heard with its meaning and its current text: a field
    // named by its label that exposes its text, or a value label whose name is its caption and its text.
    void screenReadersHearTheValues_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("nameFollowsText");
        QTest::newRow("profile") << 0 << int{Status::IDC_PROFILE} << "Profile" << false;
        QTest::newRow("operation mode") << 0 << int{Status::IDC_OPERATION_MODE} << "Operation Mode" << false;
        QTest::newRow("SSID") << 0 << int{Status::IDC_SSID} << "SSID" << false;
        QTest::newRow("rate") << 0 << int{Status::IDC_CONNECTION_RATE} << "Connection Rate" << false;
        QTest::newRow("channel") << 0 << int{Status::IDC_CURRENT_CHANNEL} << "Current Channel" << false;
        QTest::newRow("MAC address") << 0 << int{Status::IDC_MAC_ADDRESS} << "MAC Address" << false;
        QTest::newRow("status") << 0 << int{Status::IDC_CONNECTION_STATUS} << "Connection Status" << false;
        QTest::newRow("utility version") << 4 << int{k9172about::IDC_UTILITY_VERSION} << "Version" << true;
        QTest::newRow("driver version")
            << 4 << int{k9172about::IDC_DRIVER_VERSION} << "Driver Version" << true;
        QTest::newRow("firmware version")
            << 4 << int{k9172about::IDC_FIRMWARE_VERSION} << "Firmware Version" << true;
    }

    void screenReadersHearTheValues()
    {
        QFETCH(int, tab);
        QFETCH(int, id);
        QFETCH(QString, caption);
        QFETCH(bool, nameFollowsText);
        settle();
        sheet->SetActivePage(tab);
        const framework::Window& page =
            tab == 0 ? static_cast<const framework::Window&>(sheet->m_statusPage) : sheet->m_versionPage;
        QWidget* control = page.itemWidget(id);
        const QString text = page.itemText(id);
        QVERIFY(!text.isEmpty());
        QCOMPARE(testing_support::AccessibleValue(control), text);
        QCOMPARE(testing_support::AccessibleName(control), nameFollowsText ? caption + ": " + text : caption);
    }

    void wepKeyErrorNeedsWepOn()
    {
        settle();
        QCOMPARE(sheet->state().trayState, TrayState::Connected);
        QCOMPARE(Sim({"set", "wep-key-error", "1"}).exitCode, 0);
        tick(2);
        QCOMPARE(sheet->state().trayState, TrayState::Connected); // the record's WepControl is 0
        auto& hive = platform::GetHive(platform::RootKey::LocalMachine);
        hive.setValue(std::string(sim::kClassRoot) + sim::DriverKeyName(), "WepControl",
                      platform::RegType::Sz, "1", 1);
        sheet->LoadDriverParameters();
        tick(2);
        QCOMPARE(sheet->state().trayState, TrayState::WepKeyError);
        QCOMPARE(sheet->trayIcon().iconId(), res::IDI_TROUBLE);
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
            QVERIFY(status.isItemVisible(Status::IDC_RADIO_BUTTON));
            QTest::mouseClick(status.itemWidget(Status::IDC_RADIO_BUTTON), Qt::LeftButton);
            QCOMPARE(status.itemText(Status::IDC_RADIO_BUTTON), QStringLiteral("Radio On"));
            QCOMPARE(status.itemText(Status::IDC_RADIO_NOTE), QStringLiteral("<< Now is radio off >>"));
        } else {
            QCOMPARE(Sim({"set", "hardware-switch", "1"}).exitCode, 0);
            sheet->state().hardwareSwitch = 1;
            QCOMPARE(Sim({"set", "radio-state", "0"}).exitCode, 0);
        }
        tick(4);
        QCOMPARE(sheet->state().radioOn, 0);
        QCOMPARE(sheet->state().trayState, TrayState::NotConnected);
        QCOMPARE(status.itemText(Status::IDC_CONNECTION_STATUS),
                 hardwareSwitch ? QStringLiteral("<< VOV Hardware Radio off >>")
                                : QStringLiteral("<< Radio off >>"));
        QCOMPARE(status.itemText(Status::IDC_OPERATION_MODE), QString());
        QCOMPARE(status.isItemVisible(Status::IDC_RADIO_BUTTON), !hardwareSwitch);
        if (hardwareSwitch)
            return;

        const int applies = SimLogged("CMD_APPLY");
        QTest::mouseClick(status.itemWidget(Status::IDC_RADIO_BUTTON), Qt::LeftButton);
        QCOMPARE(status.itemText(Status::IDC_RADIO_BUTTON), QStringLiteral("Radio Off"));
        QCOMPARE(status.itemText(Status::IDC_RADIO_NOTE), QString());
        QCOMPARE(SimLogged("CMD_APPLY"), applies + 1);
        QVERIFY(WaitForSimState(15));
        tick(2);
        QCOMPARE(sheet->state().trayState, TrayState::Connected);
    }

    void surveyEveryThirtyTicksWithoutAConnection()
    {
        sheet->SetActivePage(2);
        QCOMPARE(SimLogged("CMD_SCAN"), 1); // the page surveys when it is first shown
        QCOMPARE(Sim({"set", "connection-state", "3"}).exitCode, 0);
        tick(61);
        QCOMPARE(sheet->state().trayState, TrayState::NotConnected);
        QCOMPARE(sheet->m_statusPage.m_connectionStatus, QStringLiteral("join timeout"));
        QCOMPARE(SimLogged("CMD_SCAN"), 1 + 3);
        tick();
        const k9172sitesurvey& survey = sheet->m_surveyPage;
        QCOMPARE(survey.m_scanCount, 4u);
        QCOMPARE(survey.itemText(Survey::IDC_NETWORK_COUNT), QStringLiteral("4"));
        QCOMPARE(survey.rowCount(Survey::IDC_NETWORK_LIST), 4);
        QCOMPARE(survey.rowText(Survey::IDC_NETWORK_LIST, 1, 0), QStringLiteral("Millhouse"));
        QCOMPARE(survey.rowText(Survey::IDC_NETWORK_LIST, 1, 3), QStringLiteral("WEP"));
        QCOMPARE(survey.rowText(Survey::IDC_NETWORK_LIST, 2, 3), QStringLiteral("WPA-PSK(TKIP)"));
        QCOMPARE(survey.rowText(Survey::IDC_NETWORK_LIST, 3, 1), QStringLiteral("IBSS"));
        QCOMPARE(survey.rowText(Survey::IDC_NETWORK_LIST, 0, 5), QStringLiteral("00:50:18:2A:11:01"));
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
        sheet->state().scanDelay = false;
        sheet->StartSurvey();
        tick();
        const k9172sitesurvey& survey = sheet->m_surveyPage;
        QCOMPARE(survey.itemText(Survey::IDC_NETWORK_COUNT), QStringLiteral("24"));
        QCOMPARE(survey.rowCount(Survey::IDC_NETWORK_LIST), 15);
        QCOMPARE(survey.rowText(Survey::IDC_NETWORK_LIST, 4, 0), QStringLiteral("<b>Net\uFFFD0</b>"));
    }

    void searchWaitsWithoutFreezingTheWindow()
    {
        settle();
        sheet->SetActivePage(2);
        Window::SetManualTimers(false);
        QTest::mouseClick(sheet->m_surveyPage.itemWidget(Survey::IDC_SEARCH), Qt::LeftButton);
        // The click has returned while the survey is still waiting: the window goes on meanwhile.
        QVERIFY(!sheet->m_surveyPage.isItemEnabled(Survey::IDC_SEARCH));
        QCOMPARE(SimLogged("CMD_SCAN"), 2); // the page's first survey, then the Search
        QTRY_VERIFY_WITH_TIMEOUT(sheet->m_surveyPage.isItemEnabled(Survey::IDC_SEARCH), 10000);
        Window::SetManualTimers(true);
    }

    // Mended: an adapter unplugged while Search waits leaves the survey controls as the poll gated them.
    void unplugDuringTheSearchWaitLeavesTheSurveyDisabled()
    {
        settle();
        sheet->SetActivePage(2);
        tick();
        k9172sitesurvey& survey = sheet->m_surveyPage;
        QVERIFY(survey.isItemEnabled(Survey::IDC_SEARCH));
        survey.OnSearch(); // the wait ends on the next turn of the event loop (timers are the test's)
        QCOMPARE(Sim({"unplug"}).exitCode, 0);
        tick();
        QCOMPARE(sheet->state().trayState, TrayState::NoAdapter);
        QCoreApplication::processEvents();
        for (int id : {Survey::IDC_SEARCH, Survey::IDC_SELECT, Survey::IDC_NETWORK_LIST})
            QVERIFY2(!survey.isItemEnabled(id), qPrintable(QString::number(id)));

        QCOMPARE(Sim({"plug"}).exitCode, 0);
        tick(2);
        QVERIFY(survey.isItemEnabled(Survey::IDC_SEARCH));
    }

    void trayTipAndMenu()
    {
        sheet->state().networkName = std::string(32, 'N');
        sheet->ApplyTrayState(TrayState::Connected);
        QCOMPARE(sheet->trayIcon().tip().size(), 45);
        sheet->state().networkName = "<i>x</i>\n";
        sheet->ApplyTrayState(TrayState::Connected);
        QCOMPARE(sheet->trayIcon().tip(), QStringLiteral("Connected to <i>x</i>\uFFFD"));
        sheet->ApplyTrayState(TrayState::NotConnected);
        QCOMPARE(sheet->trayIcon().iconId(), res::IDI_NOT_CONNECTED);
        QCOMPARE(sheet->trayIcon().tip(), QStringLiteral("Not Connected"));

        // Right click on a shown window: no menu.
        menuAnswer = 0;
        menuChecks = {99};
        sheet->OnTrayNotify(WM_RBUTTONDOWN);
        QCOMPARE(menuChecks, std::set<int>{99});
        // Hidden: the menu, with "always on top" checked by the flag; its choice is carried out.
        sheet->ShowWindow(false);
        menuAnswer = res::ID_ALWAYS_ON_TOP;
        sheet->OnTrayNotify(WM_RBUTTONDOWN);
        QCOMPARE(menuChecks, std::set<int>{2}); // notices of connection changes are on
        QVERIFY(sheet->IsWindowVisible());
        QVERIFY(sheet->alwaysOnTop());
        sheet->ShowWindow(false);
        menuAnswer = res::ID_OPEN_WINDOW;
        sheet->OnTrayNotify(WM_RBUTTONDOWN);
        QCOMPARE(menuChecks, (std::set<int>{1, 2}));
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
    void settle() { QVERIFY(fixture->Settle()); }
    void tick(int count = 1) { fixture->Tick(count); }

    std::unique_ptr<testing_support::SheetFixture> fixture;
    CK9172uiDlg* sheet = nullptr;
    unsigned menuAnswer = 0;
    std::set<int> menuChecks;
};

QTEST_MAIN(StatusPollTest)
#include "status_poll_test.moc"
