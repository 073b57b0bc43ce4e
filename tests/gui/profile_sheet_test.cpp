// The profile sheet and its pages, built alone on a fresh store with a state of the test's own: what its
// pages seed and load, the Configuration page's regions and channels, the Advanced page's ranges, the sheet's
// tabs and help, and the name dialog. The Security page has a test of its own.

#include "framework/help_window.h"
#include "framework/message_box.h"
#include "framework/up_down.h"
#include "gui/new_profile_dialog.h"
#include "gui/profile_sheet.h"
#include "profiles/profile_store.h"
#include "tests/support/profile_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace framework;
using testing_support::CommitProfile;
using testing_support::StoredInt;
using testing_support::StoredText;

namespace {

using Config = k9172configuration;
using Advanced = CAdvanceDlg;

// Handed to every sheet built here; tabsAndHelp expects it back unchanged as the window title.
const QString kCaption = QStringLiteral("Profile Setting");

// Turns a profile's name into the store section that holds its values, so the tests name profiles
// as a user would and the layout of section names stays with the profiles code.
std::string Section(const char* name)
{
    return profiles::ProfileSection(name);
}

// Asked by RunModal while a modal dialog comes up and goes away. The host is tested before it is
// used, so a dialog that has no window yet simply counts as not running.
bool Running(const Dialog& dialog)
{
    return dialog.host() && dialog.host()->isVisible();
}

// Reads a list control from top to bottom, so one comparison with an expected QStringList checks
// the number of items, their texts and their order. A list without items gives an empty result.
QStringList Items(const Window& window, int id)
{
    QStringList items;
    for (int i = 0; i < window.itemCount(id); ++i)
        items << window.itemString(id, i);
    return items;
}

// Both ends are included: Channels(10, 11) gives "Channel 10" and "Channel 11", and Channels(14,
// 14) gives one item. A first above last would give an empty list.
QStringList Channels(int first, int last)
{
    QStringList items;
    for (int channel = first; channel <= last; ++channel)
        items << QStringLiteral("Channel %1").arg(channel);
    return items;
}

} // namespace

// A test calls start() for a fresh world, writes the profile and any survey pick, and only then
// builds the sheet, because the constructor already reads the store and the shared state. Create()
// and SetActivePage() follow when controls are needed, and OnOK() when the store is to be checked.
// The sheets are locals that hold a pointer to world->state, so they are gone before cleanup()
// drops the world.
class ProfileSheetTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and again before every data row, so it is in
    // force before start() builds anything.
    void init() { testing_support::FailOnControlWarnings(); }

    // Also runs after a failed check has left a test early, so the next row does not meet the
    // previous row's store or state.
    void cleanup() { world.reset(); }

    // The profile is made current but never committed, which is what makes the sheet treat it as
    // new. Nothing beyond the constructor runs here, so the values read back were written without
    // Create() or OK.
    void newProfileIsSeededWhenTheSheetIsBuilt()
    {
        start();
        // surveyFlag stays unset: the address of the selection is seeded into the new profile even
        // when no survey pick is waiting.
        world->state.surveySelection.bssid = "000A1B2C3D4E";
        profiles::WriteProfileString("Profile", "CurrentProfile", "Fresh");
        k9172config sheet(kCaption, nullptr, &world->state);
        QCOMPARE(StoredText(Section("Fresh"), "SSID"), std::string("ANY"));
        QCOMPARE(StoredInt(Section("Fresh"), "NetworkType"), 1);
        // The seeded channel. The same 9 comes back in the channel tests wherever a region offers
        // no list to choose from.
        QCOMPARE(StoredInt(Section("Fresh"), "ChanSel"), 9);
        QCOMPARE(StoredInt(Section("Fresh"), "ConRate"), 0);
        QCOMPARE(StoredText(Section("Fresh"), "BSSID"), std::string("000A1B2C3D4E"));
        QCOMPARE(StoredInt(Section("Fresh"), "KeyFormat"), 1);
        for (const char* key : {"Key1", "Key2", "Key3", "Key4", "Wep2Key"})
            QCOMPARE(StoredText(Section("Fresh"), key), std::string());
        const std::vector<std::pair<const char*, int>> advanced = {
            {"AntennaDisable", 0}, {"Antenna", 0},         {"Atim", 0},
            {"Beacon", 100},       {"DataRetry", 8},       {"FragThreshold", 2346},
            {"RTSRetry", 4},       {"RTSThreshold", 2346}, {"EnPowerSave", 0}};
        // The first element of a pair is the name of the stored value, the second the number it is
        // seeded with.
        for (const auto& [value, number] : advanced)
            QCOMPARE(StoredInt(Section("Fresh"), value), number);
        // StoredInt answers -999 for a value the section lacks. Seeding therefore leaves the
        // profile unmarked, whereas CommitProfile leaves "valid" at 1.
        QCOMPARE(StoredInt(Section("Fresh"), "valid"), -999);
    }

    // The counterpart of the seeding test: a committed profile's own values are loaded by the
    // constructor, into the page's members and into the state the pages share.
    void committedProfileLoadsAndLosesItsAccessPoint()
    {
        start();
        // 0x10003 is 65539, and what must arrive in record.Channel is 3, its low part. A load that
        // took the number whole would fail the channel check below.
        CommitProfile("Home", {{"NetworkType", 0}, {"ChanSel", 0x10003}, {"ConRate", 3}},
                      {{"SSID", "Harbour"}, {"BSSID", "00501822AA01"}});
        k9172config sheet(kCaption, nullptr, &world->state);
        QCOMPARE(sheet.m_configurationPage.m_ssid, QStringLiteral("Harbour"));
        QCOMPARE(sheet.m_configurationPage.m_mode, 0);
        QCOMPARE(world->state.record.Channel, 3);
        QCOMPARE(world->state.editedNetworkType, 0);
        QCOMPARE(StoredText(Section("Home"), "BSSID"), std::string("<none>"));
    }

    // "selected" is an index into the list and "stored" is a channel number, so the two differ by
    // where the list starts. Index 6 in a list that starts at channel 1 is channel 7; index 0 in
    // the lists of Spain and France, which start at 10, is channel 10.
    void adHocOffersTheRegionsChannels_data()
    {
        QTest::addColumn<int>("region");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("stored");
        QTest::newRow("FCC/IC") << 1 << Channels(1, 11) << 6 << 7;
        QTest::newRow("ETSI") << 2 << Channels(1, 13) << 6 << 7;
        QTest::newRow("Spain") << 3 << Channels(10, 11) << 0 << 10;
        QTest::newRow("France") << 4 << Channels(10, 13) << 0 << 10;
        QTest::newRow("MKK") << 5 << Channels(14, 14) << 0 << 14;
        QTest::newRow("ARIB") << 6 << Channels(1, 14) << 6 << 7;
        // With no list there is no selection (-1), and OK must leave the seeded 9 alone instead of
        // storing something derived from -1.
        QTest::newRow("Default: none, the record's channel stays") << 0 << QStringList() << -1 << 9;
        // A code outside the known ones behaves like region 0, though the page still keeps the
        // code itself in m_regionCode.
        QTest::newRow("unknown code") << 9 << QStringList() << -1 << 9;
    }

    // Follows one profile from its seeded Infrastructure mode through a click on Ad-Hoc to OK,
    // checking the controls, the shared state and then the store.
    void adHocOffersTheRegionsChannels()
    {
        QFETCH(int, region);
        QFETCH(QStringList, items);
        QFETCH(int, selected);
        QFETCH(int, stored);
        start(region);
        // Not committed, so the sheet seeds it. That gives NetworkType 1, which is why the channel
        // list is still disabled before the click, and ChanSel 9, which the rows without a list
        // expect to find again.
        profiles::WriteProfileString("Profile", "CurrentProfile", "Home");
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        Config& page = sheet.m_configurationPage;
        QCOMPARE(page.m_regionCode, region);
        QVERIFY(!page.isItemEnabled(Config::IDC_CHANNEL));
        // A real click, so the radio button's own notification has to reach the page for the
        // channel list to fill.
        QTest::mouseClick(page.itemWidget(Config::IDC_AD_HOC), Qt::LeftButton);
        QVERIFY(page.isItemEnabled(Config::IDC_CHANNEL));
        QVERIFY(!page.isItemEnabled(Config::IDC_REGION));
        // The mode reaches the shared state on the click itself; the store follows at OK, as the
        // NetworkType check at the end shows.
        QCOMPARE(world->state.editedNetworkType, 0);
        QCOMPARE(Items(page, Config::IDC_CHANNEL), items);
        QCOMPARE(page.currentSelection(Config::IDC_CHANNEL), selected);
        // OK has to turn the selected index back into a channel number: for Spain index 0 is
        // stored as 10, not as 0 or 1.
        QVERIFY(sheet.OnOK());
        QCOMPARE(StoredInt(Section("Home"), "NetworkType"), 0);
        QCOMPARE(StoredInt(Section("Home"), "ChanSel"), stored);
    }

    // Here the profile is already in Ad-Hoc mode with a channel of its own. An empty surveyKind
    // means no survey pick; otherwise the pick's channel competes with the stored one.
    void storedChannelsAndSurveySelections_data()
    {
        QTest::addColumn<int>("region");
        QTest::addColumn<int>("storedChannel");
        QTest::addColumn<QString>("surveyKind");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("confirmed");
        // The list holds channels 10 and 11, so stored channel 11 is index 1.
        QTest::newRow("Spain, channel 11") << 3 << 11 << "" << Channels(10, 11) << 1 << 11;
        // Channel 13 lies beyond the region's 1 to 11, so nothing is selected, yet OK keeps 13.
        // Opening and confirming a profile must not move it to another channel.
        QTest::newRow("FCC/IC, channel 13 is not offered") << 1 << 13 << "" << Channels(1, 11) << -1 << 13;
        // The pick wins over both the stored channel 11 and Spain's two-channel list: all fourteen
        // channels are offered and channel 3 is index 2.
        QTest::newRow("IBSS on channel 3 whatever the region")
            << 3 << 11 << "IBSS" << Channels(1, 14) << 2 << 3;
    }

    // No click on Ad-Hoc is needed, since NetworkType 0 is committed first and the list is filled
    // when the sheet is created.
    void storedChannelsAndSurveySelections()
    {
        QFETCH(int, region);
        QFETCH(int, storedChannel);
        QFETCH(QString, surveyKind);
        QFETCH(QStringList, items);
        QFETCH(int, selected);
        QFETCH(int, confirmed);
        start(region);
        CommitProfile("Home", {{"NetworkType", 0}, {"ChanSel", storedChannel}});
        if (!surveyKind.isEmpty()) {
            world->state.surveyFlag = true;
            // The fields are filled by position: name, kind, channel, security and address. The
            // channel is text here, although the profile stores it as a number.
            world->state.surveySelection = {"LanParty", surveyKind.toStdString(), "3", "None",
                                            "020C415D4404"};
        }
        k9172config sheet(kCaption, nullptr, &world->state);
        QVERIFY(!world->state.surveyFlag); // the Security page took it
        sheet.Create();
        Config& page = sheet.m_configurationPage;
        QCOMPARE(Items(page, Config::IDC_CHANNEL), items);
        QCOMPARE(page.currentSelection(Config::IDC_CHANNEL), selected);
        QVERIFY(sheet.OnOK());
        QCOMPARE(StoredInt(Section("Home"), "ChanSel"), confirmed);
    }

    // The values arrive in two steps. The constructor shows the message and writes the address,
    // and Create() writes the channel. Both happen without OK, so the test reads ChanSel on either
    // side of Create().
    void accessPointFromTheSurveyWritesItsChannelAtOnce()
    {
        start(1);
        world->state.surveyFlag = true;
        world->state.surveySelection = {"Millhouse", "AP", "6", "WEP", "0050182A2202"};
        profiles::WriteProfileString("Profile", "CurrentProfile", "Millhouse");
        k9172config sheet(kCaption, nullptr, &world->state);
        // The list is compared whole, so the reminder must appear exactly once, and it does so
        // before the sheet has been created.
        QCOMPARE(world->messages(),
                 QStringList{QStringLiteral("WEP Key is required!\nPlease have your WEP key ready.")});
        QCOMPARE(StoredText(Section("Millhouse"), "BSSID"), std::string("0050182A2202"));
        // Still the seeded channel; the surveyed channel 6 replaces it in the next step.
        QCOMPARE(StoredInt(Section("Millhouse"), "ChanSel"), 9);
        sheet.Create();
        QCOMPARE(StoredInt(Section("Millhouse"), "ChanSel"), 6);
        Config& page = sheet.m_configurationPage;
        QCOMPARE(page.itemText(Config::IDC_SSID), QStringLiteral("Millhouse"));
        // An access point dictates the channel, so neither the channel nor the region may be
        // changed by hand.
        QVERIFY(!page.isItemEnabled(Config::IDC_CHANNEL));
        QVERIFY(!page.isItemEnabled(Config::IDC_REGION));
        // The surveyed network uses WEP, so the Security page starts with encryption on without
        // having been visited.
        QCOMPARE(sheet.m_securityPage.m_encryption, 1);
    }

    // Tests the limit from both sides: 129 characters are refused and 128 are stored. The refusal
    // is provoked by changing pages, the acceptance by OK, so both ways out of the page are
    // covered.
    void ssidOfMoreThan128CharactersIsRefused()
    {
        start();
        profiles::WriteProfileString("Profile", "CurrentProfile", "Home");
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        Config& page = sheet.m_configurationPage;
        // The field takes no more than 128 characters from the keyboard; a longer text comes from elsewhere.
        qobject_cast<QComboBox*>(page.itemWidget(Config::IDC_SSID))->lineEdit()->setMaxLength(1000);
        page.setItemText(Config::IDC_SSID, QString(129, QLatin1Char('x')));
        // Leaving the page runs its check. The active index stays at 0 because the page refuses to
        // be left.
        sheet.SetActivePage(1);
        QCOMPARE(sheet.GetActiveIndex(), 0);
        QCOMPARE(world->messages(), QStringList{QStringLiteral("Please enter no more than 128 characters.")});
        page.setItemText(Config::IDC_SSID, QString(128, QLatin1Char('x')));
        QVERIFY(sheet.OnOK());
        QCOMPARE(StoredText(Section("Home"), "SSID"), std::string(128, 'x'));
    }

    // Mended: a stored SSID longer than the typing limit shows whole, typing cannot lengthen it, and the
    // prompt fires on OK instead of the SSID being cut without a word.
    void storedSsidOfMoreThan128CharactersShowsWholeAndIsRefused()
    {
        // The lengths to follow are 130 as stored, 129 after one deletion and 128 at the end. The
        // typing limit must neither cut the stored text nor let it grow.
        start();
        // 120 letters and ten digits make 130 characters. The digits mark the tail, so a cut at
        // 128 or a lost character would be seen in the comparison.
        const std::string stored = std::string(120, 'x') + "0123456789";
        CommitProfile("Home", {{"NetworkType", 1}}, {{"SSID", stored}});
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        Config& page = sheet.m_configurationPage;
        QCOMPARE(page.itemText(Config::IDC_SSID), QString::fromStdString(stored));
        QLineEdit* edit = qobject_cast<QComboBox*>(page.itemWidget(Config::IDC_SSID))->lineEdit();
        // The cursor goes to the end without selecting; with a selection the next key would
        // replace text instead of trying to add to it.
        edit->end(false);
        // The text is already past 128, so the key is swallowed and the length stays 130.
        QTest::keyClick(edit, Qt::Key_Y);
        QCOMPARE(edit->text().size(), 130);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Y);
        QCOMPARE(edit->text().size(), 129); // what was deleted cannot be typed back past the limit
        // 129 characters are still one too many. The refusal must also leave the store with the
        // original 130, as the check after the message shows.
        QVERIFY(!sheet.OnOK());
        QCOMPARE(world->messages(), QStringList{QStringLiteral("Please enter no more than 128 characters.")});
        QCOMPARE(StoredText(Section("Home"), "SSID"), stored);
        edit->end(false); // the prompt selected the whole text
        // Two deletions bring 129 down to 127, so the first letter fits and makes 128, and the
        // second is swallowed.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClick(edit, Qt::Key_Y);
        QTest::keyClick(edit, Qt::Key_Z);
        QCOMPARE(edit->text().size(), 128);
        QVERIFY(sheet.OnOK());
        // Seven of the ten digits survive the three deletions: 120 + 7 + the typed "y" is 128.
        QCOMPARE(StoredText(Section("Home"), "SSID"), std::string(120, 'x') + "0123456y");
    }

    // Mended: an SSID is bytes. Bytes that are not UTF-8, stored or surveyed, show as the survey list shows
    // them and are stored again byte for byte unless the user edits the text; an edited text is stored as
    // UTF-8.
    void ssidBytesAreKeptUnlessEdited_data()
    {
        // An empty "typed" means the text is left alone. "expected" is a byte array because the
        // single byte 0xE9 is not valid UTF-8 and a QString could not carry it; the edited row
        // expects the two bytes C3 A9 instead.
        QTest::addColumn<bool>("surveyed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("stored, confirmed unchanged") << false << QString() << QByteArray("Caf\xe9");
        QTest::newRow("surveyed, confirmed unchanged") << true << QString() << QByteArray("Caf\xe9");
        QTest::newRow("stored, edited") << false << QStringLiteral("Caf\u00e9") << QByteArray("Caf\xc3\xa9");
    }

    // The same SSID reaches the page by two roads, from the survey or from the store, and both
    // must show and save alike.
    void ssidBytesAreKeptUnlessEdited()
    {
        QFETCH(bool, surveyed);
        QFETCH(QString, typed);
        QFETCH(QByteArray, expected);
        start();
        if (surveyed) {
            world->state.surveyFlag = true;
            world->state.surveySelection = {"Caf\xe9", "AP", "6", "None", "00501800E901"};
            // The profile's name is plain ASCII although the SSID is not, so only the SSID value
            // is put to the test and not the name of the section.
            profiles::WriteProfileString("Profile", "CurrentProfile", "Cafe");
        } else {
            CommitProfile("Cafe", {{"NetworkType", 1}}, {{"SSID", "Caf\xe9"}});
        }
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        Config& page = sheet.m_configurationPage;
        // The byte appears as U+FFFD, the replacement character. The byte cannot be recovered from
        // this text, so saving the shown text would lose it.
        QCOMPARE(page.itemText(Config::IDC_SSID), QStringLiteral("Caf\uFFFD"));
        if (!typed.isEmpty()) {
            QLineEdit* edit = qobject_cast<QComboBox*>(page.itemWidget(Config::IDC_SSID))->lineEdit();
            // Selecting first makes the insertion replace the old text; otherwise the replacement
            // character would stay in the SSID.
            edit->selectAll();
            edit->insert(typed); // as a paste or an input method puts it in
        }
        QVERIFY(sheet.OnOK());
        QCOMPARE(QByteArray::fromStdString(StoredText(Section("Cafe"), "SSID")), expected);
    }

    // Mended: a mode or rate that names no item of its list loads its new-profile default (Infrastructure,
    // "Auto Rate"), so the lists show a choice and OK never stores -1.
    void modeAndRateThatNameNoItemLoadTheirDefaults_data()
    {
        // -999 in the first two columns means the value is not written at all. The other two
        // columns give what the page must show and store, so a usable value such as rate 4 must
        // survive and an unusable one becomes mode 1 or rate 0.
        QTest::addColumn<int>("networkType");
        QTest::addColumn<int>("conRate");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("rate");
        QTest::newRow("both missing") << -999 << -999 << 1 << 0;
        // A bad value is mended on its own: the rate falls back to 0 while the valid Ad-Hoc mode
        // stays 0. The network type rows show the reverse, keeping rates 3 and 2.
        QTest::newRow("rate 15") << 0 << 15 << 0 << 0;
        QTest::newRow("rate -1") << 1 << -1 << 1 << 0;
        QTest::newRow("rate 4 kept") << 1 << 4 << 1 << 4;
        QTest::newRow("network type 2") << 2 << 3 << 1 << 3;
        QTest::newRow("network type -1") << -1 << 2 << 1 << 2;
    }

    void modeAndRateThatNameNoItemLoadTheirDefaults()
    {
        QFETCH(int, networkType);
        QFETCH(int, conRate);
        QFETCH(int, mode);
        QFETCH(int, rate);
        start();
        // Filled with the values the row has. In the row where both are missing the profile is
        // committed with an empty list, which differs from a new profile that the sheet would
        // seed.
        std::vector<std::pair<std::string, int>> numbers;
        if (networkType != -999)
            numbers.emplace_back("NetworkType", networkType);
        if (conRate != -999)
            numbers.emplace_back("ConRate", conRate);
        CommitProfile("Home", numbers);
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        Config& page = sheet.m_configurationPage;
        QCOMPARE(page.currentSelection(Config::IDC_RATE), rate);
        QCOMPARE(page.isItemChecked(mode == 0 ? Config::IDC_AD_HOC : Config::IDC_INFRASTRUCTURE),
                 BST_CHECKED);
        // The shared state must carry the mended mode and not the stored one, for instance 1 where
        // the store says 2.
        QCOMPARE(world->state.editedNetworkType, mode);
        QVERIFY(sheet.OnOK());
        QCOMPARE(StoredInt(Section("Home"), "NetworkType"), mode);
        QCOMPARE(StoredInt(Section("Home"), "ConRate"), rate);
    }

    // Mended: so does every other list value, on every page (one row each): the list shows the default, and
    // OK stores it instead of -1; the WEP2 key's number stays while the profile uses the WEP2 key. A default
    // key that names no key no longer passes the check that the default key is not empty.
    void listChoicesThatNameNoItemLoadTheirDefaults_data()
    {
        // "value" names the stored entry the row spoils, "saved" is what the store must hold after
        // OK, and "message" is empty when OK is to succeed.
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("encryMode");
        QTest::addColumn<int>("encryption");
        QTest::addColumn<int>("saved");
        QTest::addColumn<QString>("message");
        QTest::newRow("Antenna 5") << "Antenna" << 5 << 0 << 0 << 0 << "";
        QTest::newRow("Antenna 1 kept") << "Antenna" << 1 << 0 << 0 << 1 << "";
        QTest::newRow("AuthAlgorithm 4") << "AuthAlgorithm" << 4 << 0 << 0 << 0 << "";
        // Number 6 names no key, so the first key becomes the default. Key1 is empty, but with
        // encryption off that is no obstacle to OK.
        QTest::newRow("WepKeyID 6") << "WepKeyID" << 6 << 0 << 0 << 0 << "";
        QTest::newRow("KeyFormat 3") << "KeyFormat" << 3 << 0 << 0 << 1 << "";
        QTest::newRow("KeyFormat 0 kept") << "KeyFormat" << 0 << 0 << 0 << 0 << "";
        // With encryption on, the default falls back to key 1, which is empty, so OK is refused.
        // "saved" is 4 because a refused OK leaves the stored number as it was.
        QTest::newRow("WepKeyID 4, Key1 empty")
            << "WepKeyID" << 4 << 0 << 1 << 4 << "Default Key should not be empty";
        // In WEP2 mode 4 is the WEP2 key's number and a valid choice, so it is neither replaced
        // nor reported.
        QTest::newRow("WepKeyID 4 kept in WEP2 mode") << "WepKeyID" << 4 << 1 << 0 << 4 << "";
    }

    void listChoicesThatNameNoItemLoadTheirDefaults()
    {
        QFETCH(QString, value);
        QFETCH(int, stored);
        QFETCH(int, encryMode);
        QFETCH(int, encryption);
        QFETCH(int, saved);
        QFETCH(QString, message);
        start();
        const std::string name = value.toStdString();
        // Keys 2 to 4 are valid; key 1 is empty.
        CommitProfile("Home", {{name, stored}, {"EncryMode", encryMode}, {"SecurityEnable", encryption}},
                      {{"Key2", "0123456789"}, {"Key3", "0123456789"}, {"Key4", "0123456789"}});
        // The keys are ten hexadecimal digits, so the format is set to hexadecimal (1), except in
        // the rows whose subject is the format itself.
        if (name != "KeyFormat")
            profiles::WriteProfileInt(Section("Home"), "KeyFormat", 1);
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        // Both pages are shown before their controls are read and before OK is asked to check and
        // store them.
        sheet.SetActivePage(1);
        sheet.SetActivePage(2);
        const k9172security& security = sheet.m_securityPage;
        if (name == "Antenna")
            QCOMPARE(sheet.m_advancedPage.currentSelection(Advanced::IDC_ANTENNA), saved);
        if (name == "AuthAlgorithm")
            QCOMPARE(security.currentSelection(k9172security::IDC_AUTHENTICATION), saved);
        if (name == "KeyFormat") {
            QCOMPARE(security.isItemChecked(saved == 1 ? k9172security::IDC_HEXADECIMAL
                                                       : k9172security::IDC_ASCII),
                     BST_CHECKED);
        }
        // Holds for the WepKeyID 6 row. The rows that save 4 are left out: one keeps the WEP2 key,
        // and the other is judged by its refusal.
        if (name == "WepKeyID" && saved < 4)
            QCOMPARE(security.isItemChecked(k9172security::IDC_KEY1_DEFAULT), BST_CHECKED);
        // OK must succeed exactly when the row names no message, so one line covers the accepted
        // and the refused rows.
        QCOMPARE(sheet.OnOK(), message.isEmpty());
        QCOMPARE(world->messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(StoredInt(Section("Home"), name.c_str()), saved);
        QCOMPARE(StoredInt(Section("Home"), "EncryMode"), encryMode);
    }

    // Both limits are allowed values. The beacon interval's 20 and 1000 are the same numbers that
    // beaconOutOfRangeKeepsThePage expects in its message.
    void advancedRanges_data()
    {
        QTest::addColumn<int>("upDown");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::newRow("ATIM window") << int(Advanced::IDC_ATIM_UPDOWN) << 0 << 20;
        QTest::newRow("beacon interval") << int(Advanced::IDC_BEACON_UPDOWN) << 20 << 1000;
        QTest::newRow("data retries") << int(Advanced::IDC_DATA_RETRY_UPDOWN) << 1 << 128;
        QTest::newRow("fragmentation threshold") << int(Advanced::IDC_FRAG_THRESHOLD_UPDOWN) << 256 << 2346;
        QTest::newRow("RTS retries") << int(Advanced::IDC_RTS_RETRY_UPDOWN) << 1 << 128;
        QTest::newRow("RTS threshold") << int(Advanced::IDC_RTS_THRESHOLD_UPDOWN) << 256 << 2346;
    }

    // Reads the limits from the arrow controls themselves, on a seeded profile.
    void advancedRanges()
    {
        QFETCH(int, upDown);
        QFETCH(int, low);
        QFETCH(int, high);
        start();
        profiles::WriteProfileString("Profile", "CurrentProfile", "Home");
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        sheet.SetActivePage(2);
        auto* arrows = qobject_cast<UpDown*>(sheet.m_advancedPage.itemWidget(upDown));
        // The cast gives null when the control is missing or of another type, so this check must
        // come before the pointer is used.
        QVERIFY(arrows);
        QCOMPARE(arrows->low(), low);
        QCOMPARE(arrows->high(), high);
        // The arrows need a field beside them to act on; without one the range would have no
        // effect on what is entered.
        QCOMPARE(arrows->buddy() != nullptr, true);
    }

    // The same bad value is tried against both ways out, OK and another tab, and then corrected.
    // The hidden fragmentation threshold rides along to show that a value the user cannot see is
    // saved unchanged.
    void beaconOutOfRangeKeepsThePage()
    {
        start();
        // AntennaDisable 1 is what greys the antenna list. 300 differs from the default 2346, so a
        // hidden field that fell back to its default would be noticed in the last check.
        CommitProfile("Home", {{"FragThreshold", 300}, {"AntennaDisable", 1}, {"Beacon", 100}});
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        sheet.SetActivePage(2);
        Advanced& page = sheet.m_advancedPage;
        QVERIFY(!page.isItemEnabled(Advanced::IDC_ANTENNA));
        QVERIFY(!page.isItemVisible(Advanced::IDC_FRAG_THRESHOLD));
        QVERIFY(page.isItemVisible(Advanced::IDC_BEACON));
        // 10 lies below the lower limit of 20.
        page.setItemText(Advanced::IDC_BEACON, QStringLiteral("10"));
        QVERIFY(!sheet.OnOK());
        sheet.SetActivePage(0);
        QCOMPARE(sheet.GetActiveIndex(), 2);
        // Two attempts to leave, so the same message appears twice.
        QCOMPARE(world->messages(),
                 QStringList(2, QStringLiteral("Please enter an integer between 20 and 1000.")));
        QCOMPARE(StoredInt(Section("Home"), "Beacon"), 100);
        page.setItemText(Advanced::IDC_BEACON, QStringLiteral("250"));
        QVERIFY(sheet.OnOK());
        QCOMPARE(StoredInt(Section("Home"), "Beacon"), 250);
        QCOMPARE(StoredInt(Section("Home"), "FragThreshold"), 300);
    }

    // Mended: the beacon interval takes digits only, as it is typed or pasted; a typo such as "1O0" never
    // reaches the field.
    void beaconTakesDigitsOnly()
    {
        // Typing drops bad characters one at a time, whereas a paste with a bad character in it is
        // refused whole. The two results below differ for that reason.
        start();
        profiles::WriteProfileString("Profile", "CurrentProfile", "Home");
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        sheet.SetActivePage(2);
        auto* beacon = qobject_cast<QLineEdit*>(sheet.m_advancedPage.itemWidget(Advanced::IDC_BEACON));
        beacon->clear();
        // The middle character is the letter O. It is swallowed and the two digits around it stay,
        // which gives "10".
        QTest::keyClicks(beacon, QStringLiteral("1O0"));
        QCOMPARE(beacon->text(), QStringLiteral("10"));
        beacon->clear();
        // Nothing of "2x0" is taken, not even its digits, so the field stays empty.
        QApplication::clipboard()->setText(QStringLiteral("2x0"));
        beacon->paste();
        QCOMPARE(beacon->text(), QString());
        // The minus sign is dropped like a letter, which leaves 250, within the range, so OK
        // accepts it.
        QTest::keyClicks(beacon, QStringLiteral("-250"));
        QCOMPARE(beacon->text(), QStringLiteral("250"));
        QVERIFY(sheet.OnOK());
        QCOMPARE(StoredInt(Section("Home"), "Beacon"), 250);
    }

    // Mended: a value the committed profile lacks loads its new-profile default, not 0, and so does a hidden
    // value outside its range, so the page can be left and confirmed.
    void missingAdvancedValuesLoadTheirDefaults()
    {
        // Beacon is the one usable value here. The others are absent, and RTSRetry is present but
        // 0, below its range of 1 to 128.
        start();
        CommitProfile("Home", {{"Beacon", 500}, {"RTSRetry", 0}});
        k9172config sheet(kCaption, nullptr, &world->state);
        // The members are read before Create(), which shows that the defaults are put in as the
        // profile is loaded and not when the fields are filled.
        const Advanced& page = sheet.m_advancedPage;
        QCOMPARE(page.m_beacon, 500);
        QCOMPARE(page.m_dataRetry, 8);
        QCOMPARE(page.m_fragThreshold, 2346);
        QCOMPARE(page.m_rtsThreshold, 2346);
        QCOMPARE(page.m_rtsRetry, 4);
        sheet.Create();
        sheet.SetActivePage(2);
        QVERIFY(sheet.OnOK());
        QVERIFY(world->messages().isEmpty());
        // The default is written out by OK, so the profile holds the value from now on.
        QCOMPARE(StoredInt(Section("Home"), "DataRetry"), 8);
    }

    // Checks the frame around the pages: caption, tab order, which buttons show, the help topic of
    // each page, and that the forms and their classes agree on their controls.
    void tabsAndHelp()
    {
        start();
        profiles::WriteProfileString("Profile", "CurrentProfile", "Home");
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        QCOMPARE(sheet.host()->windowTitle(), kCaption);
        auto* tabs = sheet.host()->findChild<QTabWidget*>();
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i)
            titles << tabs->tabText(i);
        QCOMPARE(titles, (QStringList{"Configuration", "Security", "Advanced Config"}));
        // There is no Help button, so F1 is the way to the help topics that the loop tries.
        QVERIFY(!sheet.isItemVisible(IDHELP));
        QVERIFY(sheet.isItemVisible(ID_APPLY_NOW));
        for (int page : {0, 1, 2}) {
            sheet.SetActivePage(page);
            QTest::keyClick(sheet.host(), Qt::Key_F1);
            // The topics are ten apart in tab order: 1030, 1040 and 1050.
            QCOMPARE(LastHelpContext(), 1030 + 10 * page);
        }
        // There is no page 3; an index beyond the tabs falls back to the general topic.
        QCOMPARE(k9172config::HelpContextForPage(3), 1000);
        using testing_support::ClassControlIds;
        using testing_support::FormControlIds;
        // The comparison works in both directions: a control on the form without an id in the
        // class fails, and so does an id without a control.
        QCOMPARE(FormControlIds(sheet.m_configurationPage), ClassControlIds<k9172configuration>());
        QCOMPARE(FormControlIds(sheet.m_securityPage), ClassControlIds<k9172security>());
        QCOMPARE(FormControlIds(sheet.m_advancedPage), ClassControlIds<CAdvanceDlg>());
        // The pages are of three different classes. The casts to their common base give the list a
        // single element type.
        for (const Window* page : {static_cast<const Window*>(&sheet.m_configurationPage),
                                   static_cast<const Window*>(&sheet.m_securityPage),
                                   static_cast<const Window*>(&sheet.m_advancedPage)}) {
            // Every control needs a name for screen readers. The number printed on failure is the
            // id of the control that lacks one.
            for (int id : FormControlIds(*page))
                QVERIFY2(!testing_support::AccessibleName(page->itemWidget(id)).isEmpty(),
                         qPrintable(QString::number(id)));
        }
    }

    void nameDialog_data()
    {
        // Each text is tried once and must be refused with the message beside it. The C++ literals
        // are escaped, so "Home\\Work" is typed with a single backslash.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("empty") << ""
                               << "Invalid ProfileName,please input again";
        QTest::newRow("a backslash") << "Home\\Work"
                                     << "A ProfileName may not contain a backslash (\\),please input again";
        QTest::newRow("a control character")
            << "Home\tWork"
            << "A ProfileName may not contain control characters,please input again";
        // The list holds "Office", so the comparison must ignore case to refuse this one.
        QTest::newRow("a name in the list, in another case")
            << "OFFICE"
            << "This ProfileName is already in use,please input another";
    }

    // Within one run of the dialog a bad name is refused and a good one accepted, so the dialog
    // must stay usable after the refusal.
    void nameDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        start();
        QList<QPair<QString, QString>> boxes;
        // Takes the place of the message box and answers at once, so nothing waits for a user. It
        // keeps the caption beside the text, since the box must carry the dialog's own title.
        SetMessageBoxHook([&](const QString& text, const QString& caption, unsigned) {
            boxes.append({text, caption});
            return IDOK;
        });
        CNewProfileDlg dialog(nullptr, &world->state);
        // Title and taken names are set between construction and DoModal(), as a caller would do
        // it.
        dialog.m_title = QStringLiteral("Rename Profile");
        dialog.m_takenNames = QStringList{QStringLiteral("Office")};
        // DoModal() blocks, so the checks are passed in as the last function and run while the
        // dialog is open. A failed check returns from that function alone and leaves the dialog
        // up; the third function is the means to close it.
        const int result = testing_support::RunModal(
            [&] { return dialog.DoModal(); }, [&] { return Running(dialog); },
            [&] { dialog.EndDialog(IDCANCEL); },
            [&] {
                QCOMPARE(dialog.host()->windowTitle(), QStringLiteral("Rename Profile"));
                auto* edit = qobject_cast<QLineEdit*>(dialog.itemWidget(CNewProfileDlg::IDC_PROFILE_NAME));
                QCOMPARE(edit->maxLength(), 64);
                edit->setText(typed);
                QTest::mouseClick(dialog.itemWidget(IDOK), Qt::LeftButton);
                // The refusal must keep the dialog open, put the keyboard back in the field and
                // leave CurrentProfile unwritten.
                QVERIFY(dialog.isCreated());
                QCOMPARE(dialog.host()->focusWidget(), edit);
                QCOMPARE(profiles::GetProfileString("Profile", "CurrentProfile", "<none>"),
                         std::string("<none>"));
                // Begins with a taken name but is not equal to it, so it must be accepted.
                edit->setText(QStringLiteral("Office 2"));
                // Return in the field works as the OK button, a second way to confirm beside the
                // click above.
                QTest::keyClick(edit, Qt::Key_Return);
            });
        QCOMPARE(result, IDOK);
        // Exactly one box in the whole run: the bad name raised it and the good one raised none.
        QCOMPARE(boxes, (QList<QPair<QString, QString>>{{refusal, QStringLiteral("Rename Profile")}}));
        QCOMPARE(dialog.m_name, QStringLiteral("Office 2"));
        QCOMPARE(profiles::GetProfileString("Profile", "CurrentProfile", ""), std::string("Office 2"));
    }

    // The proposed name comes from a survey pick, and Escape must end the dialog without making
    // that name the current profile.
    void nameDialogProposesTheSurveySsidAndCancelWritesNothing()
    {
        start();
        world->state.surveyFlag = true;
        world->state.surveySelection.ssid = "Millhouse";
        CNewProfileDlg dialog(nullptr, &world->state);
        // The dialog takes the pick as it is constructed and clears the flag, so the same pick is
        // not used a second time.
        QVERIFY(!world->state.surveyFlag);
        dialog.m_title = QStringLiteral("Add a New Profile");
        const int result = testing_support::RunModal(
            [&] { return dialog.DoModal(); }, [&] { return Running(dialog); },
            [&] { dialog.EndDialog(IDCANCEL); },
            [&] {
                QCOMPARE(dialog.itemText(CNewProfileDlg::IDC_PROFILE_NAME), QStringLiteral("Millhouse"));
                QTest::keyClick(dialog.itemWidget(CNewProfileDlg::IDC_PROFILE_NAME), Qt::Key_Escape);
            });
        QCOMPARE(result, IDCANCEL);
        QCOMPARE(profiles::GetProfileString("Profile", "CurrentProfile", "<none>"), std::string("<none>"));
    }

private:
    // A fresh store; with a region, the simulated adapter answers the region query with it.
    void start(int region = -1)
    {
        // -1 stands for no region at all and differs from 0 and 9, which are region answers that
        // the channel tests pass in.
        world = std::make_unique<testing_support::ProfileWorld>(region);
        QVERIFY(world->ready());
    }

    // Owns the state that the sheets and dialogs point to, so it has to outlive them.
    std::unique_ptr<testing_support::ProfileWorld> world;
};

// Supplies main() with a Qt application object. The moc output is included below because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ProfileSheetTest)
#include "profile_sheet_test.moc"
