// The Profile Setting page on the main sheet against the simulated adapter: each handler's effect on the
// store and the lists, and the applies the adapter receives. The name dialog and the profile sheet it opens
// are driven by scripts, one per modal window.

#include "gui/main_sheet.h"
#include "gui/new_profile_dialog.h"
#include "gui/profile_sheet.h"
#include "platform/os_version.h"
#include "platform/os_version_code.h"
#include "platform/registry.h"
#include "profiles/profile_store.h"
#include "tests/support/modal_scripts.h"
#include "tests/support/profile_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using namespace framework;
using testing_support::Control;
using testing_support::ModalScripts;
using testing_support::Name;
using testing_support::Sheet;
using testing_support::SimLogged;
using testing_support::SimStatus;
using testing_support::StoredInt;
using testing_support::StoredText;

namespace {

using Page = k9172profile;

// The tests name profiles and let ProfileSection build the section's name, so that no expectation
// depends on how that name is put together.
std::string Section(const char* name)
{
    return profiles::ProfileSection(name);
}

// Committed profiles in the stored list, the first of them current and active.
void StoreProfiles(const QStringList& names)
{
    // The stored list is a count plus numbered entries: {"Home", "Office"} gives Entries = 2,
    // Profile#0 = Home and Profile#1 = Office. The names are written in the order given, so
    // callers pass them already sorted, as the page keeps them.
    profiles::WriteProfileInt("Profile", "Entries", static_cast<int>(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        const std::string name = names[i].toStdString();
        profiles::WriteProfileString("Profile", ("Profile#" + std::to_string(i)).c_str(), name.c_str());
        // Each profile gets the same SSID and little else. Tests that look for "Orchard" after an
        // edit or a rename rely on this, and so does the one that expects SecurityEnable to be
        // absent.
        profiles::WriteProfileString(profiles::ProfileSection(name), "SSID", "Orchard");
        profiles::WriteProfileInt(profiles::ProfileSection(name), "valid", 1);
    }
    // QStringList::value(0) gives an empty QString for an empty list where names[0] would be out
    // of range, so open({}) stores empty current and active names.
    const std::string first = names.value(0).toStdString();
    profiles::WriteProfileString("Profile", "CurrentProfile", first.c_str());
    profiles::WriteProfileString("Profile", "ActiveProfile", first.c_str());
}

// Looked up without opening it, which would create it.
bool SectionExists(const std::string& name)
{
    return platform::GetHive(platform::RootKey::CurrentUser)
        .keyExists(profiles::StoreKey() + "\\" + profiles::ProfileSection(name));
}

// Reads just the entries that Entries counts, so a stale Profile#n beyond the count does not show
// up here; deleteProfile looks for those itself. A store without Entries gives an empty list.
std::vector<std::string> StoredList()
{
    std::vector<std::string> names;
    for (int i = 0, n = profiles::GetProfileInt("Profile", "Entries", 0); i < n; ++i)
        names.push_back(StoredText("Profile", ("Profile#" + std::to_string(i)).c_str()));
    return names;
}

// The list's strings in display order, so that one comparison covers both the contents and the
// sorting.
QStringList Items(const Window& window, int id)
{
    QStringList items;
    for (int i = 0; i < window.itemCount(id); ++i)
        items << window.itemString(id, i);
    return items;
}

} // namespace

// Qt Test runs the private slots as tests, taking rows from the slot of the same name ending in
// _data. Apart from the Zero Configuration test, which builds its fixture itself, a test starts
// with open(), which sets fixture, sheet and page. Most then note the number of CMD_APPLY entries,
// queue scripts for the modal windows, call a handler, and compare store, lists and log.
class ProfilePageTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function, and before each row of a test that has data.
    void init() { testing_support::FailOnControlWarnings(); }

    void cleanup()
    {
        // sheet and page keep their old values here, so they are good for use only after the next
        // open() or MakeSheet().
        fixture.reset();
        // Undone here and not at the end of the test that sets it, because a failing QCOMPARE
        // returns from the test at once and would skip a reset placed there.
        platform::SetOsVersionCode(0);
    }

    void firstProfileIsCreatedCommittedAndApplied()
    {
        open({});
        // With an empty list New is the one button that makes sense; the loop below checks that
        // whatever needs a profile is disabled.
        QVERIFY(page->isItemEnabled(Page::IDC_NEW_PROFILE));
        for (int id : {Page::IDC_EDIT_PROFILE, Page::IDC_DELETE_PROFILE, Page::IDC_RENAME_PROFILE,
                       Page::IDC_PROFILE_LIST, Page::IDC_ACTIVE_PROFILE, Page::IDC_REJOIN})
            QVERIFY(!page->isItemEnabled(id));
        // Counts are compared as differences, since showing the page can itself apply the active
        // profile, as the Windows 2000 row of the last test expects.
        const int applies = SimLogged("CMD_APPLY");
        // Scripts are queued before the click because a modal window does not return to the caller
        // until it closes. Their order is the order in which the windows open: first the name
        // dialog, then the profile sheet.
        ModalScripts scripts({Name("Home"), Sheet(IDOK, [](k9172config& sheet) {
                                  sheet.m_configurationPage.setItemText(k9172configuration::IDC_SSID,
                                                                        QStringLiteral("Orchard"));
                              })});
        QTest::mouseClick(page->itemWidget(Page::IDC_NEW_PROFILE), Qt::LeftButton);
        // Fails when a window the test expected did not open, which the store alone might not
        // reveal.
        QVERIFY(scripts.allRan());
        QCOMPARE(StoredList(), std::vector<std::string>{"Home"});
        QCOMPARE(StoredText("Profile", "CurrentProfile"), std::string("Home"));
        QCOMPARE(StoredText("Profile", "ActiveProfile"), std::string("Home"));
        QCOMPARE(StoredInt(Section("Home"), "valid"), 1);
        QCOMPARE(StoredText(Section("Home"), "SSID"), std::string("Orchard"));
        // Creating and committing the profile must lead to exactly one apply, not one for the
        // sheet's OK and another for the new active profile.
        QCOMPARE(SimLogged("CMD_APPLY"), applies + 1);
        QCOMPARE(sheet->m_statusPage.m_profile, QStringLiteral("Home"));
        QCOMPARE(page->itemText(Page::IDC_PROFILE_LIST), QStringLiteral("Home"));
        QCOMPARE(page->itemText(Page::IDC_ACTIVE_PROFILE), QStringLiteral("Home"));
        // Mended: everything a listed profile allows, the profile list and Re-join included.
        for (int id : {Page::IDC_EDIT_PROFILE, Page::IDC_DELETE_PROFILE, Page::IDC_RENAME_PROFILE,
                       Page::IDC_ACTIVE_PROFILE, Page::IDC_PROFILE_LIST, Page::IDC_REJOIN})
            QVERIFY(page->isItemEnabled(id));
    }

    void newProfilesKeepTheListsSortedWithoutCase()
    {
        open({"beta", "Delta"});
        // Plain byte order would put "Charlie" and "Delta" ahead of "alpha" and "beta", because
        // capitals sort first. The names are chosen so that a case-sensitive sort fails the
        // comparison below.
        ModalScripts scripts({Name("alpha"), Sheet(IDOK), Name("Charlie"), Sheet(IDOK)});
        page->OnNewProfile();
        page->OnNewProfile();
        QVERIFY(scripts.allRan());
        const std::vector<std::string> sorted{"alpha", "beta", "Charlie", "Delta"};
        QCOMPARE(StoredList(), sorted);
        QCOMPARE(Items(*page, Page::IDC_PROFILE_LIST), Items(*page, Page::IDC_ACTIVE_PROFILE));
        // The profile made last stays selected at its sorted place: in alpha, beta, Charlie, Delta
        // that is index 2 for Charlie.
        QCOMPARE(page->currentSelection(Page::IDC_PROFILE_LIST), 2);
    }

    void cancelledSheetLeavesAnUncommittedProfile()
    {
        open({"Home", "Office"});
        const int applies = SimLogged("CMD_APPLY");
        ModalScripts scripts({Name("Spare"), Sheet(IDCANCEL)});
        page->OnNewProfile();
        QVERIFY(scripts.allRan());
        // A real 0 and not an absent value, which StoredInt reports as -999. The accepted name
        // dialog has already created the section with the defaults, Beacon 100 among them; the
        // cancelled sheet just leaves it uncommitted and out of the list.
        QCOMPARE(StoredInt(Section("Spare"), "valid"), 0);
        QCOMPARE(StoredInt(Section("Spare"), "Beacon"), 100);
        QCOMPARE(StoredText("Profile", "CurrentProfile"), std::string("Home"));
        QCOMPARE(StoredList(), (std::vector<std::string>{"Home", "Office"}));
        QCOMPARE(SimLogged("CMD_APPLY"), applies);
    }

    // Mended: a name already in the list, in any case, is refused, and no second item is made.
    void newRefusesANameInTheList()
    {
        open({"Home"});
        // No Sheet script is queued, because the refusal must come before the profile sheet would
        // open.
        ModalScripts scripts({Name("HOME")});
        page->OnNewProfile();
        QVERIFY(scripts.allRan());
        QCOMPARE(fixture->messages,
                 QStringList{QStringLiteral("This ProfileName is already in use,please input another")});
        QCOMPARE(StoredList(), std::vector<std::string>{"Home"});
        QCOMPARE(StoredInt(Section("Home"), "valid"), 1);
    }

    void editNeedsASelectionAndAppliesOnOk()
    {
        open({"Home", "Office"});
        // -1 clears the selection. Edit must then stop at the message, and no script is queued for
        // a sheet.
        page->setCurrentSelection(Page::IDC_PROFILE_LIST, -1);
        page->OnEditProfile();
        QCOMPARE(fixture->messages, QStringList{QStringLiteral("Please select a valid profile first!")});

        page->setCurrentSelection(Page::IDC_PROFILE_LIST, 1);
        // The test passes the selection change to the handler itself; this is the step after which
        // CurrentProfile names Office, the profile that Edit opens.
        page->OnCommand(Page::IDC_PROFILE_LIST, CBN_SELCHANGE);
        QCOMPARE(StoredText("Profile", "CurrentProfile"), std::string("Office"));
        // Taken after the selection change, so that the difference below belongs to the edit
        // alone.
        const int applies = SimLogged("CMD_APPLY");
        ModalScripts scripts({Sheet(IDOK, [](k9172config& sheet) {
            // Checks that the sheet was filled from the stored profile before anything is changed
            // in it.
            QCOMPARE(sheet.m_configurationPage.m_ssid, QStringLiteral("Orchard"));
            sheet.SetActivePage(2);
            sheet.m_advancedPage.setItemText(CAdvanceDlg::IDC_BEACON, QStringLiteral("300"));
        })});
        page->OnEditProfile();
        QVERIFY(scripts.allRan());
        QCOMPARE(StoredInt(Section("Office"), "Beacon"), 300);
        // OK on the sheet also makes the edited profile the active one: Home was active before,
        // and Office is now, in the store and in the second list.
        QCOMPARE(StoredText("Profile", "ActiveProfile"), std::string("Office"));
        QCOMPARE(page->currentSelection(Page::IDC_ACTIVE_PROFILE), 1);
        QCOMPARE(SimLogged("CMD_APPLY"), applies + 1);
    }

    void deleteProfile_data()
    {
        QTest::addColumn<QStringList>("profiles");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("active");
        // The number of applies the deletion should add, not a total.
        QTest::addColumn<int>("applies");
        // Deleting the active profile at index 0 moves the next one, Beta, into its place. Beta
        // becomes current and active, and since the adapter's settings change, there is one apply.
        QTest::newRow("the first of several")
            << QStringList{"Alpha", "Beta", "Gamma"} << 0 << IDYES << QStringList{"Beta", "Gamma"} << "Beta"
            << "Beta" << 1;
        // Alpha stays active when Beta goes, so the adapter has nothing new to receive and no
        // apply is expected.
        QTest::newRow("the second, not active")
            << QStringList{"Alpha", "Beta", "Gamma"} << 1 << IDYES << QStringList{"Alpha", "Gamma"} << "Alpha"
            << "Alpha" << 0;
        // Mended: no profile is current and nothing is applied, which would only send the deleted profile's
        // settings again.
        QTest::newRow("the only one") << QStringList{"Alpha"} << 0 << IDYES << QStringList{} << ""
                                      << "" << 0;
        // The question is still asked with nothing selected, and even Yes must then delete
        // nothing.
        QTest::newRow("nothing selected")
            << QStringList{"Alpha", "Beta"} << -1 << IDYES << QStringList{"Alpha", "Beta"} << "Alpha"
            << "Alpha" << 0;
        QTest::newRow("answered No") << QStringList{"Alpha", "Beta"} << 0 << IDNO
                                     << QStringList{"Alpha", "Beta"} << "Alpha"
                                     << "Alpha" << 0;
    }

    void deleteProfile()
    {
        QFETCH(QStringList, profiles);
        QFETCH(int, selected);
        QFETCH(int, answer);
        QFETCH(QStringList, remaining);
        QFETCH(QString, current);
        QFETCH(QString, active);
        QFETCH(int, applies);
        open(profiles);
        // The test sends no CBN_SELCHANGE here, so the deletion has to go by the list's selection;
        // in the second row CurrentProfile was stored as Alpha while Beta is selected.
        page->setCurrentSelection(Page::IDC_PROFILE_LIST, selected);
        // Set before the click, because the confirmation is answered while the click is still
        // being handled.
        fixture->answer = answer;
        const int before = SimLogged("CMD_APPLY");
        QTest::mouseClick(page->itemWidget(Page::IDC_DELETE_PROFILE), Qt::LeftButton);
        QCOMPARE(fixture->messages, QStringList{QStringLiteral("Confirm Delete?")});
        QCOMPARE(Items(*page, Page::IDC_PROFILE_LIST), remaining);
        QCOMPARE(Items(*page, Page::IDC_ACTIVE_PROFILE), remaining);
        std::vector<std::string> stored;
        for (const QString& name : remaining)
            stored.push_back(name.toStdString());
        QCOMPARE(StoredList(), stored);
        QCOMPARE(QString::fromStdString(StoredText("Profile", "CurrentProfile")), current);
        QCOMPARE(QString::fromStdString(StoredText("Profile", "ActiveProfile")), active);
        QCOMPARE(SimLogged("CMD_APPLY"), before + applies);
        // The deleted profile's section is gone with every value in it; the others keep theirs.
        for (const QString& name : profiles) {
            // Section and list must agree: a name still listed has its section, and a deleted one
            // has none, so that no values wait there for a later profile of that name.
            const bool kept = remaining.contains(name);
            QCOMPARE(SectionExists(name.toStdString()), kept);
            if (kept)
                QCOMPARE(StoredInt(profiles::ProfileSection(name.toStdString()), "valid"), 1);
        }
        QCOMPARE(page->isItemEnabled(Page::IDC_EDIT_PROFILE), !remaining.isEmpty());
        // Mended: with no profile left nothing that needs one is enabled, Re-join and the lists included; no
        // stored entry past the list names a deleted profile.
        for (int id : {Page::IDC_REJOIN, Page::IDC_PROFILE_LIST, Page::IDC_ACTIVE_PROFILE,
                       Page::IDC_DELETE_PROFILE, Page::IDC_RENAME_PROFILE})
            QCOMPARE(page->isItemEnabled(id), !remaining.isEmpty());
        QVERIFY(page->isItemEnabled(Page::IDC_NEW_PROFILE));
        // Covers the slots the shorter list no longer uses. Going from three profiles to two
        // checks Profile#2, which must read as absent; when nothing was deleted the sizes are
        // equal and the loop does not run.
        for (auto i = static_cast<size_t>(remaining.size()); i < static_cast<size_t>(profiles.size()); ++i)
            QCOMPARE(StoredText("Profile", ("Profile#" + std::to_string(i)).c_str()), std::string("<none>"));
    }

    // Mended: Cancel after a refused OK leaves the profile as it was, the other pages' edits included, and
    // the next apply sends what was stored before.
    void cancelAfterARefusedOkKeepsNothing()
    {
        open({"Home"});
        const int applies = SimLogged("CMD_APPLY");
        // The script edits one page, turns encryption on in another without giving a key, and
        // presses OK, which is refused. The sheet is then closed with Cancel, so a value written
        // by the earlier page during the refused OK would show up in the store.
        ModalScripts scripts({Sheet(IDCANCEL, [](k9172config& sheet) {
            sheet.m_configurationPage.setItemText(k9172configuration::IDC_SSID, QStringLiteral("Elsewhere"));
            sheet.SetActivePage(1);
            QTest::mouseClick(sheet.m_securityPage.itemWidget(k9172security::IDC_ENCRYPTION), Qt::LeftButton);
            QTest::mouseClick(sheet.itemWidget(IDOK), Qt::LeftButton);
            // The refused OK must leave the sheet open; otherwise the Cancel that follows would
            // test nothing.
            QVERIFY(sheet.isRunning());
        })});
        page->OnEditProfile();
        QVERIFY(scripts.allRan());
        QCOMPARE(fixture->messages, QStringList{QStringLiteral("Default Key should not be empty")});
        QCOMPARE(StoredText(Section("Home"), "SSID"), std::string("Orchard"));
        // -999 stands for a value that is not there. StoreProfiles does not write SecurityEnable,
        // so any other number would mean that the cancelled sheet had stored it.
        QCOMPARE(StoredInt(Section("Home"), "SecurityEnable"), -999);
        QCOMPARE(SimLogged("CMD_APPLY"), applies);
        QTest::mouseClick(page->itemWidget(Page::IDC_REJOIN), Qt::LeftButton);
        QString sent;
        // Each match overwrites the one before, so sent ends up as the last SSID set, the one from
        // Re-join, and not the one from opening the page.
        for (const auto& entry : testing_support::SimLog()) {
            if (entry.value("name", "") == "CMD_SSID" && entry.value("ioctl", "") == "SET")
                sent = QString::fromStdString(entry.value("data", ""));
        }
        // The logged data is hex: 4f 72 63 68 61 72 64 spells Orchard and 00 ends it. "Elsewhere"
        // would begin with 45.
        QCOMPARE(sent.toLower(), QStringLiteral("4f72636861726400")); // "Orchard"
    }

    void renameCopiesTheValuesAndFollowsTheActiveProfile()
    {
        open({"Alpha", "Beta"});
        const std::string alpha = Section("Alpha");
        // Values that differ from the defaults, so that a section freshly filled with defaults
        // could not pass for a copy; a default Beacon is 100, for example.
        profiles::WriteProfileInt(alpha, "Beacon", 250);
        profiles::WriteProfileInt(alpha, "PowerLevel", 3);
        profiles::WriteProfileString(alpha, "Key2", "abcde");
        profiles::WriteProfileString(alpha, "BSSID", "0050182A1101");
        const int applies = SimLogged("CMD_APPLY");
        ModalScripts scripts({Name("Zeta")});
        QTest::mouseClick(page->itemWidget(Page::IDC_RENAME_PROFILE), Qt::LeftButton);
        QVERIFY(scripts.allRan());
        const std::string zeta = Section("Zeta");
        QCOMPARE(StoredInt(zeta, "Beacon"), 250);
        QCOMPARE(StoredInt(zeta, "PowerLevel"), 3);
        // Alpha has no stored ConRate, yet Zeta gets a 0, so the rename must supply a default for
        // a value that is missing.
        QCOMPARE(StoredInt(zeta, "ConRate"), 0);
        QCOMPARE(StoredText(zeta, "SSID"), std::string("Orchard"));
        QCOMPARE(StoredText(zeta, "Key2"), std::string("abcde"));
        // The BSSID is the exception to the copy: it was stored for Alpha and must be absent from
        // Zeta.
        QCOMPARE(StoredText(zeta, "BSSID"), std::string("<none>"));
        QCOMPARE(StoredInt(zeta, "valid"), 1);
        QVERIFY(!SectionExists("Alpha"));
        // Renaming also re-sorts: the first entry, Alpha, becomes the second one, Zeta, behind
        // Beta.
        QCOMPARE(StoredList(), (std::vector<std::string>{"Beta", "Zeta"}));
        QCOMPARE(StoredText("Profile", "CurrentProfile"), std::string("Zeta"));
        QCOMPARE(StoredText("Profile", "ActiveProfile"), std::string("Zeta"));
        QCOMPARE(page->itemText(Page::IDC_PROFILE_LIST), QStringLiteral("Zeta"));
        QCOMPARE(page->itemText(Page::IDC_ACTIVE_PROFILE), QStringLiteral("Zeta"));
        QCOMPARE(sheet->m_statusPage.m_profile, QStringLiteral("Zeta"));
        // The settings are the same under the new name, so the adapter needs no apply.
        QCOMPARE(SimLogged("CMD_APPLY"), applies);
    }

    // Mended: Rename refuses another profile's name, so that it never overwrites its values; a different
    // case of its own name is allowed.
    void renameRefusesAnotherProfilesName()
    {
        open({"Alpha", "Beta"});
        // One script for each of the two Rename calls below, which is why allRan is checked only
        // after the second.
        ModalScripts scripts({Name("beta"), Name("ALPHA")});
        page->OnRenameProfile();
        QCOMPARE(fixture->messages,
                 QStringList{QStringLiteral("This ProfileName is already in use,please input another")});
        QCOMPARE(StoredInt(Section("Beta"), "valid"), 1);
        page->OnRenameProfile();
        QVERIFY(scripts.allRan());
        QCOMPARE(StoredList(), (std::vector<std::string>{"ALPHA", "Beta"}));
        // Read under the old spelling on purpose. Both spellings lead to the same section, so a
        // rename that copied the values and then deleted the old section would remove what it had
        // just written.
        QCOMPARE(StoredInt(Section("Alpha"), "valid"), 1);
        QCOMPARE(StoredText("Profile", "ActiveProfile"), std::string("ALPHA"));
    }

    // A deleted profile leaves nothing behind: its name, made again by New or from a Site Survey choice,
    // goes through the name dialog and the profile sheet, which start from the new-profile defaults.
    void aDeletedNameStartsAfresh_data()
    {
        QTest::addColumn<bool>("fromSurvey");
        QTest::newRow("New") << false;
        QTest::newRow("Site Survey") << true;
    }

    void aDeletedNameStartsAfresh()
    {
        QFETCH(bool, fromSurvey);
        open({"Alpha", "Orchard"});
        const std::string orchard = Section("Orchard");
        // Values unlike the defaults, so that anything left over from the deleted profile shows at
        // the end: Beacon must come back as 100 and not 250, SecurityEnable as 0 and not 1.
        profiles::WriteProfileInt(orchard, "Beacon", 250);
        profiles::WriteProfileInt(orchard, "SecurityEnable", 1);
        profiles::WriteProfileString(orchard, "Key1", "1a2b3c4d5e");
        page->setCurrentSelection(Page::IDC_PROFILE_LIST, 1);
        fixture->answer = IDYES;
        page->OnDeleteProfile();
        QVERIFY(!SectionExists("Orchard"));

        // The survey row gives the script no name to type; the profile is still called Orchard,
        // because the dialog proposes the surveyed SSID.
        ModalScripts scripts({Name(fromSurvey ? QString() : QStringLiteral("Orchard")), Sheet(IDOK)});
        if (fromSurvey) {
            sheet->state().surveySelection = {"Orchard", "AP", "6", "None", "0050182A1101"};
            page->CreateProfileFromSurvey();
        } else {
            page->OnNewProfile();
        }
        QVERIFY(scripts.allRan());
        QCOMPARE(StoredList(), (std::vector<std::string>{"Alpha", "Orchard"}));
        QCOMPARE(StoredInt(orchard, "valid"), 1);
        QCOMPARE(StoredInt(orchard, "Beacon"), 100);
        QCOMPARE(StoredInt(orchard, "SecurityEnable"), 0);
        QCOMPARE(StoredText(orchard, "Key1"), std::string());
    }

    void activeListAndRejoinApply()
    {
        open({"Alpha", "Beta"});
        const int applies = SimLogged("CMD_APPLY");
        page->setCurrentSelection(Page::IDC_ACTIVE_PROFILE, 1);
        page->OnCommand(Page::IDC_ACTIVE_PROFILE, CBN_SELCHANGE);
        QCOMPARE(StoredText("Profile", "ActiveProfile"), std::string("Beta"));
        QCOMPARE(sheet->m_statusPage.m_profile, QStringLiteral("Beta"));
        // Both counts are measured from the same start: choosing another active profile adds the
        // first apply, and Re-join adds a second although the profile has not changed.
        QCOMPARE(SimLogged("CMD_APPLY"), applies + 1);
        QTest::mouseClick(page->itemWidget(Page::IDC_REJOIN), Qt::LeftButton);
        QCOMPARE(SimLogged("CMD_APPLY"), applies + 2);
    }

    void surveyChoiceOfACommittedProfileAppliesItWithoutADialog()
    {
        open({"Alpha", "Orchard"});
        // The profile holds the pick's SSID bytes; a pick of "orchard" would be another network's.
        sheet->state().surveySelection = {"Orchard", "AP", "6", "None", "0050182A1101"};
        const int applies = SimLogged("CMD_APPLY");
        // No script is queued, since a pick that matches a committed profile must go straight to
        // activation without the name dialog or the sheet.
        page->CreateProfileFromSurvey();
        QCOMPARE(StoredText("Profile", "ActiveProfile"), std::string("Orchard"));
        QCOMPARE(page->itemText(Page::IDC_ACTIVE_PROFILE), QStringLiteral("Orchard"));
        QCOMPARE(SimLogged("CMD_APPLY"), applies + 1);
        QVERIFY(!sheet->state().surveyFlag);
    }

    void surveyChoiceBecomesAProfileAndTheAdapterJoinsIt()
    {
        open({"Alpha"});
        sheet->state().surveySelection = {"Millhouse", "AP", "1", "WEP", "0050182A2202"};
        const int applies = SimLogged("CMD_APPLY");
        ModalScripts scripts({Name(QString()), Sheet(IDOK, [](k9172config& sheet) {
                                  QCOMPARE(sheet.m_configurationPage.m_ssid, QStringLiteral("Millhouse"));
                                  sheet.SetActivePage(1);
                                  k9172security& security = sheet.m_securityPage;
                                  // The "WEP" in the survey choice must already have turned
                                  // encryption on, so the user has just the key to fill in.
                                  QCOMPARE(security.isItemChecked(k9172security::IDC_ENCRYPTION),
                                           BST_CHECKED);
                                  security.setItemText(k9172security::IDC_KEY1, QStringLiteral("1a2b3c4d5e"));
                                  // The edit notification is passed on by hand after the text is
                                  // set, so that the page handles the key as it would a typed one.
                                  security.OnCommand(k9172security::IDC_KEY1, EN_CHANGE);
                              })});
        page->CreateProfileFromSurvey();
        QVERIFY(scripts.allRan());
        QCOMPARE(fixture->messages,
                 QStringList{QStringLiteral("WEP Key is required!\nPlease have your WEP key ready.")});
        QCOMPARE(StoredList(), (std::vector<std::string>{"Alpha", "Millhouse"}));
        QCOMPARE(StoredText("Profile", "CurrentProfile"), std::string("Millhouse"));
        QCOMPARE(StoredText("Profile", "ActiveProfile"), std::string("Millhouse"));
        // Taken from the last field of the survey choice.
        QCOMPARE(StoredText(Section("Millhouse"), "BSSID"), std::string("0050182A2202"));
        QCOMPARE(StoredInt(Section("Millhouse"), "valid"), 1);
        QCOMPARE(SimLogged("CMD_APPLY"), applies + 1);
        QCOMPARE(page->itemText(Page::IDC_PROFILE_LIST), QStringLiteral("Millhouse"));
        // Joining goes on after the handler has returned, so the status is polled. The SSID is
        // checked together with the state, because the state alone could belong to the earlier
        // Orchard connection.
        QVERIFY(testing_support::WaitUntil([] {
            const auto status = SimStatus();
            return status["connection_state"] == 15 && status["ssid"] == "Millhouse";
        }));
        // Checked after the wait, when the key has been put to use.
        QCOMPARE(SimStatus()["wep_key_error"], false);
    }

    // Mended: a network whose name is not UTF-8 becomes the first profile with its SSID byte for byte, in the
    // store and in what the adapter is given; the page then allows everything a listed profile allows.
    void aSurveyedNetworkBecomesTheFirstProfileByteForByte()
    {
        open({});
        // A lone byte E9 at the end is not valid UTF-8, so any passage through UTF-8 text on the
        // way to the store or the adapter would change it.
        sheet->state().surveySelection = {"Caf\xe9", "AP", "2", "None", "00501800E901"};
        ModalScripts scripts({Name(QStringLiteral("Cafe")), Sheet(IDOK)});
        page->CreateProfileFromSurvey();
        QVERIFY(scripts.allRan());
        QCOMPARE(StoredText(Section("Cafe"), "SSID"), std::string("Caf\xe9"));
        QString sent;
        for (const auto& entry : testing_support::SimLog()) {
            if (entry.value("name", "") == "CMD_SSID" && entry.value("ioctl", "") == "SET")
                sent = QString::fromStdString(entry.value("data", ""));
        }
        // 43 61 66 e9 is the SSID byte for byte and 00 ends it. Had the name been re-encoded as
        // UTF-8, the last letter would appear as c3a9.
        QCOMPARE(sent.toLower(), QStringLiteral("436166e900"));
        // The message carries the control's id, since a failure inside the loop would not say
        // which control it was.
        for (int id :
             {Page::IDC_NEW_PROFILE, Page::IDC_EDIT_PROFILE, Page::IDC_DELETE_PROFILE,
              Page::IDC_RENAME_PROFILE, Page::IDC_ACTIVE_PROFILE, Page::IDC_PROFILE_LIST, Page::IDC_REJOIN})
            QVERIFY2(page->isItemEnabled(id), qPrintable(QString::number(id)));
    }

    // Mended: cancelling the sheet of a surveyed network puts "CurrentProfile" back on the listed profile, as
    // New does, so that Edit and its OK never reach the uncommitted one.
    void cancelledSurveyPickRestoresTheCurrentProfile()
    {
        open({"Home", "Office"});
        sheet->state().surveySelection = {"Millhouse", "AP", "1", "None", "0050182A2202"};
        // The first two scripts serve the survey pick, the third the Edit that follows. Its OK
        // shows which profile CurrentProfile led to: Home must come out active, and Millhouse must
        // not join the list.
        ModalScripts scripts({Name(QString()), Sheet(IDCANCEL), Sheet(IDOK)});
        page->CreateProfileFromSurvey();
        QCOMPARE(StoredText("Profile", "CurrentProfile"), std::string("Home"));
        // The fallback here is 0, so the check holds whether the section is absent or is there
        // with valid at 0.
        QCOMPARE(profiles::GetProfileInt(Section("Millhouse"), "valid", 0), 0); // uncommitted
        page->OnEditProfile();
        QVERIFY(scripts.allRan());
        QCOMPARE(StoredText("Profile", "ActiveProfile"), std::string("Home"));
        QCOMPARE(StoredList(), (std::vector<std::string>{"Home", "Office"}));
    }

    // Mended: a surveyed name that could be no profile's name is checked as the name dialog checks it, so a
    // network named "Home\\" or "\\Home" never activates the profile "Home".
    void surveyNamesThatAreNoProfileNameGoThroughTheDialog_data()
    {
        QTest::addColumn<QString>("ssid");
        QTest::newRow("a trailing backslash") << QStringLiteral("Home\\");
        QTest::newRow("a leading backslash") << QStringLiteral("\\Home");
    }

    void surveyNamesThatAreNoProfileNameGoThroughTheDialog()
    {
        QFETCH(QString, ssid);
        open({"Alpha", "Home"});
        sheet->state().surveySelection = {ssid.toStdString(), "AP", "1", "None", "0050182A2202"};
        const int applies = SimLogged("CMD_APPLY");
        bool proposed = false;
        // Written out instead of using Name, because the script must read the text the dialog
        // proposes and then accept it unchanged. The result goes into a variable that is checked
        // after the dialog, outside the script.
        ModalScripts scripts({[&](QWidget* dialog) {
            auto* edit = qobject_cast<QLineEdit*>(Control(dialog, CNewProfileDlg::IDC_PROFILE_NAME));
            proposed = edit && edit->text() == ssid;
            QTest::mouseClick(Control(dialog, IDOK), Qt::LeftButton);
        }});
        page->CreateProfileFromSurvey();
        QVERIFY(scripts.allRan());
        QVERIFY(proposed);
        QCOMPARE(
            fixture->messages,
            QStringList{QStringLiteral("A ProfileName may not contain a backslash (\\),please input again")});
        QCOMPARE(StoredText("Profile", "ActiveProfile"), std::string("Alpha"));
        // Alpha is still active and nothing was applied, although the list holds a "Home" that the
        // name resembles.
        QCOMPARE(SimLogged("CMD_APPLY"), applies);
    }

    void zeroConfigurationOnXpAppliesNothingWhenThePageOpens_data()
    {
        QTest::addColumn<QString>("osVersion");
        QTest::addColumn<int>("applies");
        QTest::addColumn<QString>("shown");
        // The strings end in the Windows version numbers, 5.1 for XP and 5.0 for Windows 2000. The
        // same store then gives no apply and "Default" on the first, one apply and "Alpha" on the
        // second.
        QTest::newRow("XP, managed by Zero Configuration") << "2.5.1" << 0 << "Default";
        QTest::newRow("Windows 2000") << "2.5.0" << 1 << "Alpha";
    }

    void zeroConfigurationOnXpAppliesNothingWhenThePageOpens()
    {
        QFETCH(QString, osVersion);
        QFETCH(int, applies);
        QFETCH(QString, shown);
        // open() is not used, because the version has to be set before the sheet is made and the
        // count taken before the page is shown, and open() does all of that in one go.
        fixture = std::make_unique<testing_support::SheetFixture>();
        QVERIFY(fixture->sim()->ready());
        platform::SetOsVersionCode(
            platform::GetOsVersionCode(platform::ParseOsVersion(osVersion.toLatin1().constData())));
        StoreProfiles({"Alpha"});
        sheet = &fixture->MakeSheet();
        // Taken between making the sheet and showing the page, so that only applies caused by the
        // page's opening count.
        const int before = SimLogged("CMD_APPLY");
        sheet->SetActivePage(1);
        QCOMPARE(SimLogged("CMD_APPLY"), before + applies);
        QCOMPARE(sheet->m_statusPage.m_profile, shown);
    }

private:
    // The main sheet on a store holding these profiles, with the Profile Setting page shown.
    void open(const QStringList& profiles)
    {
        // cleanup has already emptied the pointer. Without that, the new fixture would be built
        // while the old one was still alive, as the assignment destroys the old object last.
        fixture = std::make_unique<testing_support::SheetFixture>();
        QVERIFY(fixture->sim()->ready());
        // The store is filled before the sheet exists, so that the lists and the active profile
        // are there when the page is first shown.
        StoreProfiles(profiles);
        sheet = &fixture->MakeSheet();
        sheet->SetActivePage(1);
        // Points at a member of the sheet, so it is good only as long as the sheet is.
        page = &sheet->m_profilePage;
        QVERIFY(page->isCreated());
    }

    std::unique_ptr<testing_support::SheetFixture> fixture;
    // Not owned here: it points at the sheet that MakeSheet returned by reference.
    CK9172uiDlg* sheet = nullptr;
    k9172profile* page = nullptr;
};

// Supplies main with the QApplication that widgets need. The moc output is included after it
// because a class with Q_OBJECT in a .cpp file must be fully declared before its generated code.
QTEST_MAIN(ProfilePageTest)
#include "profile_page_test.moc"
