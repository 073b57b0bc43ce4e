// The tray menu's networks and Wi-Fi switch, against the simulated adapter in a world of open, WEP and WPA
// networks: what the menu lists from the poll's last survey (strongest first, ten at most, the joined one
// checked), that building it asks the driver nothing, that a choice goes the Site Survey pick's way, and that
// the switch works the radio as the Status page's button does. The states without networks as a table.

#include "framework/message_box.h"
#include "framework/notify_icon.h"
#include "gui/main_sheet.h"
#include "gui/profile_sheet.h"
#include "gui/tray_menu.h"
#include "profiles/profile_store.h"
#include "res/menus.h"
#include "tests/support/modal_scripts.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/sheet_fixture.h"

#include <QtTest>

#include <nlohmann/json.hpp>

using driver::TrayState;
using framework::PopupEntry;
using testing_support::ModalScripts;
using testing_support::Sim;
using testing_support::SimLogged;

namespace {

QStringList Texts(const std::vector<PopupEntry>& entries)
{
    QStringList texts;
    for (const PopupEntry& entry : entries)
        texts << entry.text;
    return texts;
}

const PopupEntry* Find(const std::vector<PopupEntry>& entries, const QString& text)
{
    for (const PopupEntry& entry : entries)
        if (entry.text == text)
            return &entry;
    return nullptr;
}

} // namespace

class TrayMenuTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        framework::SetPopupMenuHook(
            [this](const res::Menu& menu, int, const std::set<int>&, const std::vector<PopupEntry>& leading) {
                shownItems = menu.items.size();
                shown = leading;
                // Chosen by its text, as a person reads the menu.
                for (const PopupEntry& entry : leading)
                    if (entry.text == choose && entry.enabled)
                        return entry.command;
                return 0u;
            });
    }

    void init()
    {
        testing_support::FailOnControlWarnings();
        fixture = std::make_unique<testing_support::SheetFixture>(
            true, std::vector<std::string>{"--world", testing_support::WpaWorldPath(), "--scan-ms", "0"});
        QVERIFY(fixture->sim()->ready());
        sheet = &fixture->MakeSheet();
        QVERIFY(fixture->Settle());
        choose.clear();
    }

    void cleanup() { fixture.reset(); }

    void theMenuListsTheLastSurveyStrongestFirst()
    {
        // Connected from the start, the poll has surveyed nothing: the first opening asks for a survey, and
        // says so; the way to the Site Survey is there meanwhile.
        const int scans = SimLogged("CMD_SCAN");
        openMenu();
        QCOMPARE(SimLogged("CMD_SCAN"), scans + 1);
        QCOMPARE(Texts(shown), (QStringList{"Searching…", "More…", "", "Wi-Fi"}));
        QVERIFY(!Find(shown, "Searching…")->enabled);
        openMenu();
        QCOMPARE(SimLogged("CMD_SCAN"), scans + 1); // one survey under way is enough

        // The next tick collects it; the menu lists it with no exchange of its own while it is fresh.
        fixture->Tick();
        const int exchanges = SimLogged("CMD_SCAN") + SimLogged("CMD_SCAN_RESULTS");
        openMenu();
        QCOMPARE(SimLogged("CMD_SCAN") + SimLogged("CMD_SCAN_RESULTS"), exchanges);
        // The signal as the survey list shows it; equal signals in the survey's order.
        QCOMPARE(Texts(shown), (QStringList{"Orchard (open, 97%)", "Lighthouse (WPA2-PSK, 96%)",
                                            "Tidewater (WPA3-SAE, 96%)", "Millhouse (WEP, 86%)",
                                            "Quayside (WPA2/WPA3, 75%)", "Harbour-WPA (WPA-PSK(TKIP), 55%)",
                                            "More…", "", "Wi-Fi"}));
        QVERIFY(shownItems > 0);                              // the menu's own items follow
        QVERIFY(Find(shown, "Orchard (open, 97%)")->checked); // joined at power-up
        QVERIFY(!Find(shown, "Lighthouse (WPA2-PSK, 96%)")->checked);
        QVERIFY(Find(shown, "Wi-Fi")->checked && Find(shown, "Wi-Fi")->enabled);

        // Ten at most: the weakest are a "More…" away.
        for (int i = 0; i < 6; ++i) {
            const nlohmann::json network = {{"bssid", "00:50:18:00:02:0" + std::to_string(i)},
                                            {"ssid", "Far" + std::to_string(i)},
                                            {"kind", "AP"},
                                            {"channel", 2},
                                            {"privacy", false},
                                            {"wpa", false},
                                            {"signal", 10 + i},
                                            {"link_quality", 30}};
            QCOMPARE(Sim({"network", "add", network.dump()}).exitCode, 0);
        }
        survey();
        openMenu();
        QCOMPARE(shown.size(), gui::kTrayNetworks + 3);
        QVERIFY2(shown[9].text.startsWith(QStringLiteral("Far")), qPrintable(shown[9].text));
        QVERIFY(std::none_of(shown.begin(), shown.end(),
                             [](const PopupEntry& entry) { return entry.text.startsWith("Far0 "); }));
        QCOMPARE(shown[10].text, QStringLiteral("More…"));

        // More… shows the window on the Site Survey tab.
        choose = QStringLiteral("More…");
        openMenu();
        QVERIFY(sheet->IsWindowVisible());
        QCOMPARE(sheet->GetActiveIndex(), CK9172uiDlg::kSurveyTab);
    }

    // A network without a profile goes through the name dialog and the profile sheet, asking for its
    // passphrase, and is joined; a network with a profile for its SSID bytes is joined with that profile.
    void choosingANetworkGoesTheSurveyPicksWay()
    {
        survey();
        ModalScripts pick({testing_support::Name(QStringLiteral("Light")),
                           testing_support::Sheet(framework::IDOK, [](k9172config& profileSheet) {
                               profileSheet.SetActivePage(1);
                               auto& page = profileSheet.m_securityPage;
                               QCOMPARE(page.currentSelection(k9172security::IDC_ENCRYPTION_MODE), 1);
                               page.setItemText(k9172security::IDC_PASSPHRASE,
                                                QStringLiteral("keepers of the light"));
                           })});
        choose = QStringLiteral("Lighthouse (WPA2-PSK, 96%)");
        openMenu();
        QTRY_VERIFY(pick.allRan());
        QVERIFY(fixture->messages.contains(
            QStringLiteral("WPA passphrase is required!\nPlease have your passphrase ready.")));
        QCOMPARE(profiles::GetProfileString("Profile", "ActiveProfile"), std::string("Light"));
        QVERIFY(testing_support::WaitUntil([] {
            const auto status = testing_support::SimStatus();
            return status["connection_state"] == 15 && status["ssid"] == "Lighthouse" &&
                   status["wep_key_error"] == false;
        }));

        // A network whose profile, under its name, is made for its SSID bytes is joined with that profile,
        // no dialog asked (one would be cancelled, and nothing applied).
        const int applies = SimLogged("CMD_APPLY");
        testing_support::CommitProfile("Orchard", {{"NetworkType", 1}}, {{"SSID", "Orchard"}});
        ModalScripts noDialog({});
        choose = QStringLiteral("Orchard (open, 97%)");
        survey();
        openMenu();
        QTRY_COMPARE(SimLogged("CMD_APPLY"), applies + 1);
        QCOMPARE(profiles::GetProfileString("Profile", "ActiveProfile"), std::string("Orchard"));
    }

    void theWifiItemSwitchesTheRadio()
    {
        survey();
        const int radios = SimLogged("CMD_RADIO");
        const int applies = SimLogged("CMD_APPLY");
        choose = QStringLiteral("Wi-Fi");
        openMenu();
        QCOMPARE(SimLogged("CMD_RADIO"), radios + 1);
        QCOMPARE(sheet->state().radioOn, 0);
        QCOMPARE(sheet->m_statusPage.itemText(k9172status::IDC_RADIO_BUTTON), QStringLiteral("Radio On"));
        choose.clear();
        openMenu();
        QCOMPARE(Texts(shown), (QStringList{"No networks found", "More…", "", "Wi-Fi"}));
        QVERIFY(!Find(shown, "Wi-Fi")->checked);
        // On again: the radio, then the active profile, as the Status page's button does.
        choose = QStringLiteral("Wi-Fi");
        openMenu();
        QCOMPARE(SimLogged("CMD_RADIO"), radios + 2);
        QCOMPARE(SimLogged("CMD_APPLY"), applies + 1);
        QCOMPARE(sheet->state().radioOn, 1);
        QCOMPARE(sheet->m_statusPage.itemText(k9172status::IDC_RADIO_BUTTON), QStringLiteral("Radio Off"));
    }

    void statesWithoutNetworks_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("radioOn");
        QTest::addColumn<bool>("hardwareSwitch");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("wifiEnabled");
        QTest::newRow("present, radio on") << true << true << false << true << true;
        QTest::newRow("radio off") << true << false << false << false << true;
        QTest::newRow("a hardware switch, on") << true << true << true << true << false;
        QTest::newRow("a hardware switch, off") << true << false << true << false << false;
        QTest::newRow("no adapter") << false << true << false << false << false;
    }

    void statesWithoutNetworks()
    {
        QFETCH(bool, present);
        QFETCH(bool, radioOn);
        QFETCH(bool, hardwareSwitch);
        QFETCH(bool, listed);
        QFETCH(bool, wifiEnabled);
        driver::SurveyNetwork network{"A&B", "AP", "6", "None", "60%", "00:50:18:2A:11:01"};
        gui::TrayMenuState state{present, radioOn, hardwareSwitch, true, "A&B", true};
        const auto offered = gui::TrayNetworks({network}, state);
        QCOMPARE(offered.size(), listed ? 1u : 0u);
        const auto entries = gui::TrayMenuEntries(offered, state);
        QCOMPARE(entries.front().text,
                 listed ? QStringLiteral("A&B (open, 60%)") : QStringLiteral("No networks found"));
        QCOMPARE(entries.front().enabled, listed);
        QCOMPARE(entries.front().checked, listed);
        // A survey under way is told only where one can run.
        QCOMPARE(gui::TrayMenuEntries({}, state).front().text,
                 present && radioOn ? QStringLiteral("Searching…") : QStringLiteral("No networks found"));
        QCOMPARE(Find(entries, "More…")->enabled, present);
        QCOMPARE(Find(entries, "Wi-Fi")->enabled, wifiEnabled);
        QCOMPARE(Find(entries, "Wi-Fi")->checked, present && radioOn);
    }

private:
    // A survey the poll collects, as its own every thirty ticks without a connection would.
    void survey()
    {
        sheet->state().scanDelay = false;
        sheet->StartSurvey();
        fixture->Tick();
    }
    // A right click on the icon while the window is hidden.
    void openMenu()
    {
        sheet->ShowWindow(false);
        sheet->OnTrayNotify(framework::WM_RBUTTONDOWN);
    }

    std::unique_ptr<testing_support::SheetFixture> fixture;
    CK9172uiDlg* sheet = nullptr;
    size_t shownItems = 0;
    std::vector<PopupEntry> shown;
    QString choose;
};

QTEST_MAIN(TrayMenuTest)
#include "tray_menu_test.moc"
