// The Site Survey page against the simulated adapter with twenty networks in range: the list as the driver
// orders it, names of any bytes shown and picked whole, clicks, double clicks and Enter.

#include "gui/display_text.h"
#include "gui/main_sheet.h"
#include "gui/new_profile_dialog.h"
#include "gui/profile_sheet.h"
#include "profiles/profile_store.h"
#include "profiles/profile_values.h"
#include "tests/support/modal_scripts.h"
#include "tests/support/sheet_fixture.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

using namespace framework;
using nlohmann::json;
using testing_support::ModalScripts;
using testing_support::Sim;
using testing_support::SimLogged;
using Survey = k9172sitesurvey;

namespace {

void AddNetwork(const std::string& bssid, const json& name, int channel = 2)
{
    json network = {{"bssid", bssid}, {"kind", "AP"}, {"channel", channel}, {"privacy", true},
                    {"wpa", false},   {"signal", 20}, {"link_quality", 60}};
    network.update(name);
    QCOMPARE(Sim({"network", "add", network.dump()}).exitCode, 0);
}

// Services that only count what the page asks of them.
class FakeServices final : public gui::PageServices
{
public:
    gui::SheetState& State() override { return state; }
    void StartSurvey() override { surveys.push_back(state.scanDelay); }
    void ApplyProfile(ApplyKind) override { ++applies; }
    void ShowProfileName(const QString&) override {}
    void PickSurveyNetwork(const driver::SurveyNetwork& network) override
    {
        state.surveySelection = gui::SurveySelectionOf(network);
        picks.push_back(network.ssid);
    }

    gui::SheetState state;
    // Each survey asked for, with whether it was to wait for every channel.
    std::vector<bool> surveys;
    std::vector<std::string> picks;
    int applies = 0;
};

// A committed profile in the profile list, for a network of these SSID bytes.
void AddProfile(const std::string& name, const std::string& ssid)
{
    const int entries = profiles::GetProfileInt("Profile", "Entries", 0);
    profiles::WriteProfileString("Profile", ("Profile#" + std::to_string(entries)).c_str(), name.c_str());
    profiles::WriteProfileInt("Profile", "Entries", entries + 1);
    profiles::WriteProfileString(profiles::ProfileSection(name), "SSID", ssid.c_str());
    profiles::WriteProfileInt(profiles::ProfileSection(name), "valid", 1);
}

std::string Bytes(const QByteArray& bytes)
{
    return bytes.toStdString();
}

} // namespace

class SiteSurveyTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        testing_support::FailOnControlWarnings();
        fixture = std::make_unique<testing_support::SheetFixture>();
        // The demo world's four networks, then sixteen more: a name with the old separators, one that is
        // not text, and fourteen plain ones.
        AddNetwork("00:0a:1b:2c:3d:4e", {{"ssid", "a$b@c*d#e&f"}});
        AddNetwork("00:0a:1b:2c:3d:4f", {{"ssid_hex", "fffe41"}});
        for (int i = 0; i < 14; ++i) {
            char bssid[18];
            std::snprintf(bssid, sizeof bssid, "00:50:18:00:01:%02x", i);
            AddNetwork(bssid, {{"ssid", "Net" + std::to_string(i)}});
        }
        QVERIFY(testing_support::WaitForSimState(15));
        sheet = &fixture->MakeSheet();
        // Connected, so that the poll starts no survey of its own.
        QVERIFY(fixture->Settle());
        sheet->SetActivePage(2); // the page surveys when it is first shown
        fixture->Tick();
        page = &sheet->m_surveyPage;
        view = qobject_cast<QTreeWidget*>(page->itemWidget(Survey::IDC_NETWORK_LIST));
        QVERIFY(view);
    }

    void cleanup() { fixture.reset(); }

    void listsFifteenInTheDriversOrderUnderSixColumns()
    {
        QCOMPARE(page->itemText(Survey::IDC_NETWORK_COUNT), QStringLiteral("20"));
        QCOMPARE(page->rowCount(Survey::IDC_NETWORK_LIST), 15);
        QStringList headings;
        for (int i = 0; i < view->columnCount(); ++i)
            headings << view->headerItem()->text(i);
        QCOMPARE(headings,
                 (QStringList{"SSID", "NetType", "Channel", "Encryption", "Strength", "Mac Address"}));
        // Each column is as wide as its widest text and its heading: no strength, address or security text
        // is cut.
        for (int column = 0; column < view->columnCount(); ++column) {
            const int needed = std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column),
                                        view->header()->sectionSizeHint(column));
            QVERIFY2(view->columnWidth(column) >= needed, qPrintable(QStringLiteral("column %1: %2 < %3")
                                                                         .arg(column)
                                                                         .arg(view->columnWidth(column))
                                                                         .arg(needed)));
        }
        QCOMPARE(page->rowText(Survey::IDC_NETWORK_LIST, 0, 0), QStringLiteral("Orchard"));
        QCOMPARE(page->rowText(Survey::IDC_NETWORK_LIST, 3, 0), QStringLiteral("LanParty"));
        QCOMPARE(page->rowText(Survey::IDC_NETWORK_LIST, 4, 5), QStringLiteral("00:0A:1B:2C:3D:4E"));
        QCOMPARE(view->topLevelItem(0)->textAlignment(2), int(Qt::AlignCenter));

        // A click on a heading reorders nothing.
        const QPoint heading(view->header()->sectionPosition(0) + 5, view->header()->height() / 2);
        QTest::mouseClick(view->header()->viewport(), Qt::LeftButton, {}, heading);
        QCOMPARE(page->rowText(Survey::IDC_NETWORK_LIST, 0, 0), QStringLiteral("Orchard"));
    }

    void namesOfAnyBytesAreShownAndPickedWhole()
    {
        ModalScripts cancelEveryDialog({});
        QCOMPARE(page->rowText(Survey::IDC_NETWORK_LIST, 4, 0), QStringLiteral("a$b@c*d#e&f"));
        QCOMPARE(page->rowText(Survey::IDC_NETWORK_LIST, 4, 1), QStringLiteral("AP"));
        QCOMPARE(page->rowText(Survey::IDC_NETWORK_LIST, 5, 0), QStringLiteral("\uFFFD\uFFFDA"));

        doubleClickRow(4);
        QCOMPARE(page->m_selectedIndex, 4);
        const gui::SurveySelection& picked = sheet->state().surveySelection;
        QCOMPARE(picked.ssid, std::string("a$b@c*d#e&f"));
        QCOMPARE(picked.kind, std::string("AP"));
        QCOMPARE(picked.channel, std::string("2"));
        QCOMPARE(picked.security, std::string("WEP"));
        QCOMPARE(picked.bssid, std::string("000A1B2C3D4E"));

        doubleClickRow(5);
        QCOMPARE(sheet->state().surveySelection.ssid, std::string("\xff\xfe"
                                                                  "A"));
    }

    // The page reaches its sheet only through the services it was handed: Search asks for a survey that
    // waits for every channel, a pick hands the network over, and nothing reaches the sheet's own state.
    void thePageAsksOnlyTheServicesItWasHanded()
    {
        FakeServices fake;
        page->SetServices(&fake);
        sheet->state().surveySelection = {};
        QTest::mouseClick(page->itemWidget(Survey::IDC_SEARCH), Qt::LeftButton);
        QCOMPARE(fake.surveys, std::vector<bool>{true});
        QVERIFY(!sheet->state().scanDelay);
        doubleClickRow(0);
        QCOMPARE(fake.picks, std::vector<std::string>{"Orchard"});
        QCOMPARE(fake.state.surveySelection.bssid, std::string("0050182A1101"));
        QCOMPARE(sheet->state().surveySelection.ssid, std::string());
        QCOMPARE(fake.applies, 0);
        page->SetServices(sheet);
    }

    void aClickOnEmptySpaceClearsTheChoice()
    {
        ModalScripts cancelEveryDialog({});
        page->m_surveyList.resize(3);
        page->SendMessage(WM_PAGE_REFRESH);
        clickRow(2);
        QCOMPARE(page->m_selectedIndex, 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, view->viewport()->height() - 2));
        QTRY_COMPARE(page->m_selectedIndex, -1);
        sheet->state().surveySelection = {};
        QTest::mouseClick(page->itemWidget(Survey::IDC_SELECT), Qt::LeftButton);
        QCOMPARE(sheet->state().surveySelection.ssid, std::string());
    }

    // Mended: a pick whose row is gone picks nothing: the previous pick, here of a committed profile, is
    // neither activated nor applied.
    void aPickAfterTheListShrankReadsNothingPastItsEnd()
    {
        ModalScripts cancelEveryDialog({});
        clickRow(14);
        page->m_surveyList.resize(2);
        page->SendMessage(WM_PAGE_REFRESH);
        profiles::WriteProfileInt(profiles::ProfileSection("kept"), "valid", 1);
        sheet->state().surveySelection.ssid = "kept";
        const int applies = SimLogged("CMD_APPLY");
        QTest::mouseClick(page->itemWidget(Survey::IDC_SELECT), Qt::LeftButton);
        page->OnSelect();
        QCoreApplication::processEvents();
        QCOMPARE(sheet->state().surveySelection.ssid, std::string("kept"));
        QCOMPARE(profiles::GetProfileString("Profile", "ActiveProfile"), std::string());
        QCOMPARE(SimLogged("CMD_APPLY"), applies);
    }

    // Mended: Select picks the highlighted row, wherever the keyboard moved it after a click.
    void selectPicksTheHighlightedRow()
    {
        ModalScripts cancelEveryDialog({});
        clickRow(1);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(page->selectedRow(Survey::IDC_NETWORK_LIST), 3);
        QTest::mouseClick(page->itemWidget(Survey::IDC_SELECT), Qt::LeftButton);
        QTRY_COMPARE(sheet->state().surveySelection.ssid, std::string("LanParty"));
        QCOMPARE(page->m_selectedIndex, 3);
    }

    void enterOnARowPicksIt()
    {
        ModalScripts cancelEveryDialog({});
        view->setFocus();
        view->setCurrentItem(view->topLevelItem(1));
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(sheet->state().surveySelection.ssid, std::string("Millhouse"));
    }

    // A network that already has a committed profile of its name is activated and applied, no dialog.
    void aCommittedProfileIsActivatedWithoutADialog()
    {
        profiles::WriteProfileString(profiles::ProfileSection("Millhouse"), "SSID", "Millhouse");
        profiles::WriteProfileInt(profiles::ProfileSection("Millhouse"), "valid", 1);
        const int applies = SimLogged("CMD_APPLY");
        bool opened = false;
        ModalScripts anyDialog({[&](QWidget*) { opened = true; }});
        doubleClickRow(1);
        QTRY_COMPARE(SimLogged("CMD_APPLY"), applies + 1);
        QVERIFY(!opened);
        QCOMPARE(profiles::GetProfileString("Profile", "ActiveProfile"), std::string("Millhouse"));
    }

    // An independent cell opens the sheet in Ad-Hoc on its own channel; OK makes the profile active.
    void anIndependentCellOpensAdHocOnItsChannel()
    {
        const int applies = SimLogged("CMD_APPLY");
        ModalScripts pick(
            {testing_support::Name(QStringLiteral("Party")),
             testing_support::Sheet(IDOK, [](k9172config& profileSheet) {
                 const auto& page = profileSheet.m_configurationPage;
                 QCOMPARE(page.isItemChecked(k9172configuration::IDC_AD_HOC), BST_CHECKED);
                 QCOMPARE(page.itemText(k9172configuration::IDC_CHANNEL), QStringLiteral("Channel 3"));
                 QCOMPARE(page.itemText(k9172configuration::IDC_SSID), QStringLiteral("LanParty"));
             })});
        doubleClickRow(3);
        QTRY_VERIFY(pick.allRan());
        QTRY_COMPARE(SimLogged("CMD_APPLY"), applies + 1);
        QCOMPARE(profiles::GetProfileString("Profile", "ActiveProfile"), std::string("Party"));
        QCOMPARE(profiles::GetProfileInt(profiles::ProfileSection("Party"), "ChanSel", 0), 3);
        QCOMPARE(profiles::GetProfileInt(profiles::ProfileSection("Party"), "NetworkType", -1), 0);
    }

    void aWepNetworkAsksForItsKey()
    {
        ModalScripts pick({testing_support::Name(QStringLiteral("Mill")),
                           testing_support::Sheet(IDCANCEL, [](k9172config& profileSheet) {
                               profileSheet.SetActivePage(1);
                               QCOMPARE(
                                   profileSheet.m_securityPage.isItemChecked(k9172security::IDC_ENCRYPTION),
                                   BST_CHECKED);
                           })});
        doubleClickRow(1);
        QTRY_VERIFY(pick.allRan());
        QVERIFY(fixture->messages.contains(
            QStringLiteral("WEP Key is required!\nPlease have your WEP key ready.")));
    }

    // Mended: a refresh, by Search or by the poll's own survey, keeps the highlight on the network the user
    // chose (its BSSID and SSID bytes), not on its row number; a network no longer listed leaves no
    // highlight, and Select then picks nothing.
    void theHighlightFollowsTheNetworkAcrossARefresh_data()
    {
        QTest::addColumn<QByteArray>("highlighted");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<bool>("bySearch");
        QTest::addColumn<bool>("stillListed");
        QTest::newRow("Search, a network above removed")
            << QByteArray("\\Home") << kMillhouse << true << true;
        QTest::newRow("the poll's survey, a network above removed")
            << QByteArray("Home\\") << kMillhouse << false << true;
        QTest::newRow("Search, the highlighted network removed")
            << QByteArray("\\Home") << QStringLiteral("00:0a:1b:00:00:02") << true << false;
        QTest::newRow("the poll's survey, the highlighted network removed")
            << QByteArray("Home\\") << QStringLiteral("00:0a:1b:00:00:01") << false << false;
    }

    void theHighlightFollowsTheNetworkAcrossARefresh()
    {
        QFETCH(QByteArray, highlighted);
        QFETCH(QString, removed);
        QFETCH(bool, bySearch);
        QFETCH(bool, stillListed);
        ModalScripts cancelEveryDialog({});
        AddProfile("Home", "Home");
        removeNumberedNetworks();
        AddNetwork("00:0a:1b:00:00:01", {{"ssid", "Home\\"}, {"privacy", false}});
        AddNetwork("00:0a:1b:00:00:02", {{"ssid", "\\Home"}, {"privacy", false}});
        AddNetwork("00:0a:1b:00:00:03", {{"ssid", "Home"}, {"privacy", false}});
        refresh(true);
        QCOMPARE(page->rowCount(Survey::IDC_NETWORK_LIST), 9);

        clickRow(rowOf(highlighted));
        const int row = rowOf(highlighted);
        QCOMPARE(Sim({"network", "remove", removed.toStdString()}).exitCode, 0);
        refresh(bySearch);
        QCOMPARE(page->rowCount(Survey::IDC_NETWORK_LIST), 8);
        QCOMPARE(page->selectedRow(Survey::IDC_NETWORK_LIST), stillListed ? row - 1 : -1);

        sheet->state().surveySelection = {};
        const int applies = SimLogged("CMD_APPLY");
        view->setFocus();
        QTest::mouseClick(page->itemWidget(Survey::IDC_SELECT), Qt::LeftButton);
        QTest::keyClick(view, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(sheet->state().surveySelection.ssid, stillListed ? Bytes(highlighted) : std::string());
        QCOMPARE(profiles::GetProfileString("Profile", "ActiveProfile"), std::string());
        QCOMPARE(SimLogged("CMD_APPLY"), applies);
    }

    // Mended: a profile found under the pick's name is activated only when it is made for the pick's SSID
    // bytes; otherwise the pick goes to the name dialog with a name no listed profile has, and makes its own
    // profile for the network picked.
    void aPickUsesAProfileOnlyForItsOwnSsid_data()
    {
        QTest::addColumn<QByteArray>("ssid");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QByteArray>("profileSsid");
        QTest::addColumn<bool>("activated");
        // The shown name of both is "Caf" and U+FFFD: a profile made from the other one's survey has it.
        QTest::newRow("a name that is not text, another network's profile")
            << QByteArray("Caf\xe8") << QStringLiteral("Caf\uFFFD") << QByteArray("Caf\xe9") << false;
        QTest::newRow("a name differing only in case")
            << QByteArray("HOME") << QStringLiteral("Home") << QByteArray("Home") << false;
        QTest::newRow("a profile of another case for these bytes")
            << QByteArray("HOME") << QStringLiteral("home") << QByteArray("HOME") << true;
    }

    void aPickUsesAProfileOnlyForItsOwnSsid()
    {
        QFETCH(QByteArray, ssid);
        QFETCH(QString, profile);
        QFETCH(QByteArray, profileSsid);
        QFETCH(bool, activated);
        AddProfile(profile.toStdString(), Bytes(profileSsid));
        removeNumberedNetworks();
        AddNetwork("00:0a:1b:00:00:01", {{"ssid_hex", ssid.toHex().toStdString()}, {"privacy", false}});
        refresh(true);
        const int row = rowOf(ssid);
        QVERIFY(row >= 0);

        QString proposed;
        ModalScripts pick({[&](QWidget* dialog) {
                               auto* edit = qobject_cast<QLineEdit*>(
                                   testing_support::Control(dialog, CNewProfileDlg::IDC_PROFILE_NAME));
                               proposed = edit->text();
                               QTest::mouseClick(testing_support::Control(dialog, IDOK), Qt::LeftButton);
                           },
                           testing_support::Sheet(IDOK)});
        const int applies = SimLogged("CMD_APPLY");
        doubleClickRow(row);
        QTRY_COMPARE(SimLogged("CMD_APPLY"), applies + 1);
        const std::string active = profiles::GetProfileString("Profile", "ActiveProfile");
        if (activated) {
            QCOMPARE(proposed, QString());
            QCOMPARE(active, profile.toStdString());
        } else {
            QTRY_VERIFY(pick.allRan());
            QVERIFY(!proposed.isEmpty());
            QVERIFY2(proposed.compare(profile, Qt::CaseInsensitive) != 0, qPrintable(proposed));
            QCOMPARE(active, proposed.toStdString());
            QCOMPARE(profiles::ReadProfileText(profiles::ProfileSection(active), "SSID"), Bytes(ssid));
            QCOMPARE(profiles::GetProfileInt("Profile", "Entries", 0), 2);
        }
        // The profile already there is not changed.
        QCOMPARE(profiles::ReadProfileText(profiles::ProfileSection(profile.toStdString()), "SSID"),
                 Bytes(profileSsid));
        // The adapter was sent the network picked.
        QString sent;
        for (const json& entry : testing_support::SimLog()) {
            if (entry.value("name", "") == "CMD_SSID" && entry.value("ioctl", "") == "SET")
                sent = QString::fromStdString(entry.value("data", ""));
        }
        QCOMPARE(sent.toLower(), QString::fromLatin1(ssid.toHex() + "00"));
    }

    // Mended: while the adapter is away the count and the list agree (nothing is known), and its return
    // fills the list again without a Search, also when it went away while Search waited.
    void theListGoesAndComesBackWithTheAdapter_data()
    {
        QTest::addColumn<bool>("duringSearch");
        QTest::newRow("unplugged while listed") << false;
        QTest::newRow("unplugged while Search waits") << true;
    }

    void theListGoesAndComesBackWithTheAdapter()
    {
        QFETCH(bool, duringSearch);
        if (duringSearch)
            page->OnSearch();
        QCOMPARE(Sim({"unplug"}).exitCode, 0);
        fixture->Tick(2);
        QCOMPARE(sheet->state().trayState, driver::TrayState::NoAdapter);
        QCOMPARE(page->itemText(Survey::IDC_NETWORK_COUNT), QString());
        QCOMPARE(page->rowCount(Survey::IDC_NETWORK_LIST), 0);

        QCOMPARE(Sim({"plug"}).exitCode, 0);
        fixture->Tick(3);
        QCOMPARE(page->itemText(Survey::IDC_NETWORK_COUNT), QStringLiteral("20"));
        QCOMPARE(page->rowCount(Survey::IDC_NETWORK_LIST), 15);
    }

private:
    // Above the networks of the test, and not the one joined.
    static inline const QString kMillhouse = QStringLiteral("00:50:18:2a:22:02");

    // A new survey, from Search or from the poll's own survey of a network without a connection; the next
    // tick collects it.
    void refresh(bool bySearch)
    {
        const int scans = SimLogged("CMD_SCAN");
        if (bySearch) {
            page->OnSearch();
            QCoreApplication::processEvents();
        } else {
            QCOMPARE(Sim({"set", "connection-state", "3"}).exitCode, 0);
            for (int i = 0; i < 4 && SimLogged("CMD_SCAN") == scans; ++i)
                fixture->Tick();
        }
        QCOMPARE(SimLogged("CMD_SCAN"), scans + 1);
        fixture->Tick();
    }

    // Leaves the demo world's networks and the two of odd names.
    void removeNumberedNetworks()
    {
        for (int i = 0; i < 14; ++i) {
            char bssid[18];
            std::snprintf(bssid, sizeof bssid, "00:50:18:00:01:%02x", i);
            QCOMPARE(Sim({"network", "remove", bssid}).exitCode, 0);
        }
    }

    // The row that lists a network of these SSID bytes; -1 for none.
    int rowOf(const QByteArray& ssid) const
    {
        for (int row = 0; row < page->rowCount(Survey::IDC_NETWORK_LIST); ++row) {
            if (page->rowText(Survey::IDC_NETWORK_LIST, row, 0) == DisplayText(Bytes(ssid)))
                return row;
        }
        return -1;
    }

    QPoint rowCentre(int row) const { return view->visualItemRect(view->topLevelItem(row)).center(); }

    void clickRow(int row)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowCentre(row));
        QTRY_COMPARE(page->m_selectedIndex, row);
    }

    void doubleClickRow(int row)
    {
        view->scrollToItem(view->topLevelItem(row));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rowCentre(row));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<testing_support::SheetFixture> fixture;
    CK9172uiDlg* sheet = nullptr;
    k9172sitesurvey* page = nullptr;
    QTreeWidget* view = nullptr;
};

QTEST_MAIN(SiteSurveyTest)
#include "site_survey_test.moc"
