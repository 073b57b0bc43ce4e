// The Security page in the profile sheet, built alone on a fresh store: its control states as a table, the
// key checks with their messages and the field they leave selected, and what it stores; the WPA-Personal
// modes with their passphrase.

#include "framework/message_box.h"
#include "gui/profile_sheet.h"
#include "profiles/profile_store.h"
#include "profiles/profile_values.h"
#include "profiles/wpa_rules.h"
#include "tests/support/profile_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

using namespace framework;
using testing_support::CommitProfile;
using testing_support::StoredInt;
using testing_support::StoredText;

namespace {

using Security = k9172security;

// Every sheet in these tests is built with this caption; none of the checks depends on it.
const QString kCaption = QStringLiteral("Profile Setting");

// Gives the store section of a profile, the form in which StoredText, StoredInt and Snapshot
// expect it.
std::string Section(const char* name)
{
    return profiles::ProfileSection(name);
}

// Every value a profile section may hold, as text and as number, to compare a section before and after.
// The values the Security page writes, as stored: the other pages of the sheet write their own on OK.
QStringList Snapshot(const std::string& section)
{
    // Anchored at both ends, so a name must match whole: "Key1" and "Key1Bit" pass through the Key
    // pattern, KeyFormat is listed by itself, and names such as SSID or Beacon stay out. "Wpa.*"
    // takes in whatever begins with Wpa.
    static const QRegularExpression kSecurityValues(QStringLiteral(
        "^(SecurityEnable|EncryMode|AuthAlgorithm|WepKeyID|KeyFormat|Key\\d(Bit)?|Wep2Key|Wpa.*)$"));
    QStringList values;
    // The order is that of the table of values, the same on every call, so two snapshots can be
    // compared entry by entry.
    for (const profiles::ProfileValue& row : profiles::ProfileValues())
        if (kSecurityValues.match(QString::fromLatin1(row.name)).hasMatch())
            values << QStringLiteral("%1=%2/%3")
                          .arg(QString::fromLatin1(row.name),
                               QString::fromStdString(testing_support::StoredText(section, row.name)))
                          .arg(testing_support::StoredInt(section, row.name));
    return values;
}

// In hexadecimal format the first two are 40-bit keys of 10 digits and the third is a 104-bit key
// of 26, so profiles that use this list set Key3Bit to 1. Key4 is empty, which is accepted as long
// as it is not the default key.
const std::vector<std::pair<std::string, std::string>> kWepKeys = {
    {"Key1", "0123456789"}, {"Key2", "abcdef0123"}, {"Key3", "0123456789abcdef0123456789"}, {"Key4", ""}};
// Nineteen controls, of which the WEP2 field is one. WepControlsEnabled counts on it being in this
// list exactly once when it takes it out of the total.
const int kWepControls[] = {
    k9172security::IDC_ASCII,        k9172security::IDC_HEXADECIMAL,  k9172security::IDC_KEY1_DEFAULT,
    k9172security::IDC_KEY2_DEFAULT, k9172security::IDC_KEY3_DEFAULT, k9172security::IDC_KEY4_DEFAULT,
    k9172security::IDC_KEY1,         k9172security::IDC_KEY2,         k9172security::IDC_KEY3,
    k9172security::IDC_KEY4,         k9172security::IDC_KEY1_SHORT,   k9172security::IDC_KEY1_LONG,
    k9172security::IDC_KEY2_SHORT,   k9172security::IDC_KEY2_LONG,    k9172security::IDC_KEY3_SHORT,
    k9172security::IDC_KEY3_LONG,    k9172security::IDC_KEY4_SHORT,   k9172security::IDC_KEY4_LONG,
    k9172security::IDC_WEP2_KEY};

// Which of the WEP controls are enabled: "all" (the WEP2 field aside), "none" or "some".
QString WepControlsEnabled(const k9172security& page)
{
    int enabled = 0;
    for (int id : kWepControls)
        enabled += page.isItemEnabled(id) ? 1 : 0;
    // "none" includes the WEP2 field: if that were the one control enabled, the answer would be
    // "some".
    if (enabled == 0)
        return QStringLiteral("none");
    // Of the nineteen controls eighteen are left without the WEP2 field. Eighteen enabled and the
    // WEP2 field disabled gives 18 - 0 = 18, so "all"; with the WEP2 field enabled as well it is
    // 19 - 1 = 18, again "all".
    const int wepKeys = enabled - (page.isItemEnabled(k9172security::IDC_WEP2_KEY) ? 1 : 0);
    return wepKeys == int(std::size(kWepControls)) - 1 ? QStringLiteral("all") : QStringLiteral("some");
}

// Creates the sheet and shows it active on the Security page, where the keyboard reaches it.
bool ShownOnTheSecurityPage(k9172config& sheet)
{
    // The window has to be active before the test moves the focus or sends keys, because Qt
    // delivers focus changes to the active window. When it does not become active in time the
    // function returns false and the caller's QVERIFY ends the test.
    sheet.Create();
    sheet.ShowWindow(true);
    sheet.SetForegroundWindow();
    if (!QTest::qWaitForWindowActive(sheet.host()))
        return false;
    sheet.SetActivePage(1);
    return true;
}

// Selecting and notifying are two steps. As with a Win32 combo box, a selection made by the
// program sends no CBN_SELCHANGE, so the notification is passed to the page by hand; without it
// the controls would stay in the state of the old mode.
void ChooseMode(k9172security& page, int index)
{
    page.setCurrentSelection(k9172security::IDC_ENCRYPTION_MODE, index);
    page.OnCommand(k9172security::IDC_ENCRYPTION_MODE, CBN_SELCHANGE);
}

} // namespace

// The usual path is: commit a profile, build the sheet on it, create it, turn to page 1, act on
// the controls, press OK and read the store. Where a refusal is expected, the test also checks the
// message, the page, the focus and that the store is as before.
class SecurityPageTest : public QObject
{
    Q_OBJECT

private slots:
    // Repeated for every data row, so the warning check covers the building of each row's sheet.
    void init() { testing_support::FailOnControlWarnings(); }

    // Runs even when a check has ended the test early. The test's sheet is a local and has been
    // destroyed by then.
    void cleanup() { world.reset(); }

    // Each row gives the stored values, one event and the state expected after it. A leading minus
    // means disabled; "on" and "off" tell whether the check box is ticked, which is separate from
    // whether it can be clicked.
    void securityControlStates_data()
    {
        QTest::addColumn<int>("auth");
        QTest::addColumn<int>("encryption");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("networkType"); // the profile's, which the Configuration page edits
        QTest::addColumn<QString>("event");
        // Expected: encryption list, format radios, WEP key controls, WEP2 field, check box enabled and
        // checked, authentication list.
        QTest::addColumn<QString>("expected");
        // Shared Key needs WEP, so the box is ticked although SecurityEnable is 0, and it is
        // disabled so that it cannot be unticked.
        QTest::newRow("init, Shared Key") << 1 << 0 << 0 << 1 << "init"
                                          << "list formats keys -wep2 -check on auth";
        QTest::newRow("init, Open, enabled") << 0 << 1 << 0 << 1 << "init"
                                             << "list formats keys wep2 check on auth";
        QTest::newRow("init, Open, not enabled") << 0 << 0 << 0 << 1 << "init"
                                                 << "-list -formats -keys -wep2 check off auth";
        // Here networkType is 0, and the authentication list is disabled for that reason alone;
        // the rest equals the row above.
        QTest::newRow("shown while Ad-Hoc") << 0 << 0 << 0 << 0 << "init"
                                            << "-list -formats -keys -wep2 check off -auth";
        QTest::newRow("toggle on") << 0 << 0 << 0 << 1 << "toggle"
                                   << "list formats keys -wep2 check on auth";
        QTest::newRow("toggle off") << 0 << 1 << 0 << 1 << "toggle"
                                    << "-list -formats -keys -wep2 check off auth";
        // Turning encryption on frees the WEP controls, but the authentication list stays disabled
        // because the profile is still Ad-Hoc.
        QTest::newRow("toggle on while Ad-Hoc") << 0 << 0 << 0 << 0 << "toggle"
                                                << "list formats keys -wep2 check on -auth";
        QTest::newRow("Shared Key chosen") << 0 << 0 << 0 << 1 << "auth 1"
                                           << "list formats keys -wep2 -check on auth";
        QTest::newRow("back to Open System") << 1 << 0 << 0 << 1 << "auth 0"
                                             << "list formats keys -wep2 check on auth";
        // Choosing the entry that is already selected must change nothing: the result equals the
        // plain "init" row with the same values.
        QTest::newRow("Open System, not enabled") << 0 << 0 << 0 << 1 << "auth 0"
                                                  << "-list -formats -keys -wep2 check off auth";
        // The stored values are those of "init, Open, enabled", but the WEP2 field ends up
        // disabled. The state depends on the event that led to it and not on the values alone,
        // which is why the rows name an event.
        QTest::newRow("mode 0") << 0 << 1 << 0 << 1 << "mode"
                                << "list formats keys -wep2 check on auth";
        // In WEP2 mode the roles swap: the WEP2 field is enabled and the four keys are not.
        QTest::newRow("WEP2, init, Shared Key") << 1 << 0 << 1 << 1 << "init"
                                                << "list formats -keys wep2 -check on auth";
        QTest::newRow("WEP2, init, Open, enabled") << 0 << 1 << 1 << 1 << "init"
                                                   << "list formats keys wep2 check on auth";
        QTest::newRow("WEP2, toggle on") << 0 << 0 << 1 << 1 << "toggle"
                                         << "list formats -keys wep2 check on auth";
        // Differs from the init row with Shared Key in the format radios, which are disabled after
        // the choice.
        QTest::newRow("WEP2, Shared Key chosen") << 0 << 0 << 1 << 1 << "auth 1"
                                                 << "list -formats -keys wep2 -check on auth";
        QTest::newRow("WEP2, Open System, enabled") << 0 << 1 << 1 << 1 << "auth 0"
                                                    << "list -formats -keys wep2 -check on auth";
    }

    // Brings the page into the row's state, plays the event and then spells the controls' states
    // as one line of words, so a failure shows the whole state at once.
    void securityControlStates()
    {
        QFETCH(int, auth);
        QFETCH(int, encryption);
        QFETCH(int, mode);
        QFETCH(int, networkType);
        QFETCH(QString, event);
        QFETCH(QString, expected);
        start();
        // The record says 1 in every row while the profile's network type varies. The Ad-Hoc rows
        // can therefore pass only if the page goes by the profile's mode and not by the record's.
        world->state.record.NetworkType = 1;
        CommitProfile("Home", {{"AuthAlgorithm", auth},
                               {"SecurityEnable", encryption},
                               {"EncryMode", mode},
                               {"NetworkType", networkType}});
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        sheet.SetActivePage(1);
        Security& page = sheet.m_securityPage;
        // "init" matches none of the branches, so those rows test the page as it opens.
        if (event == "toggle") {
            QTest::mouseClick(page.itemWidget(Security::IDC_ENCRYPTION), Qt::LeftButton);
        } else if (event.startsWith("auth")) {
            // The last character of the event is the list index: "auth 1" selects entry 1. The
            // page is then notified by hand, as in ChooseMode.
            page.setCurrentSelection(Security::IDC_AUTHENTICATION, event.back().digitValue());
            page.OnCommand(Security::IDC_AUTHENTICATION, CBN_SELCHANGE);
        } else if (event == "mode") {
            page.setCurrentSelection(Security::IDC_ENCRYPTION_MODE, 0);
            page.OnCommand(Security::IDC_ENCRYPTION_MODE, CBN_SELCHANGE);
        }
        QStringList found;
        // Adds one word to the result, with a minus in front when the control is disabled. The
        // calls must keep the word order used in the table's strings.
        auto say = [&](bool on, const char* what) { found << (on ? "" : "-") + QString::fromLatin1(what); };
        say(page.isItemEnabled(Security::IDC_ENCRYPTION_MODE), "list");
        say(page.isItemEnabled(Security::IDC_ASCII) && page.isItemEnabled(Security::IDC_HEXADECIMAL),
            "formats");
        // One flag asks whether all sixteen are enabled, the other whether at least one is. They
        // are equal when the group is uniformly on or off; a mixed group would give false and
        // true.
        bool keys = true, anyKey = false;
        for (int id : {Security::IDC_KEY1_DEFAULT, Security::IDC_KEY2_DEFAULT, Security::IDC_KEY3_DEFAULT,
                       Security::IDC_KEY4_DEFAULT, Security::IDC_KEY1, Security::IDC_KEY2, Security::IDC_KEY3,
                       Security::IDC_KEY4, Security::IDC_KEY1_SHORT, Security::IDC_KEY1_LONG,
                       Security::IDC_KEY2_SHORT, Security::IDC_KEY2_LONG, Security::IDC_KEY3_SHORT,
                       Security::IDC_KEY3_LONG, Security::IDC_KEY4_SHORT, Security::IDC_KEY4_LONG}) {
            keys = keys && page.isItemEnabled(id);
            anyKey = anyKey || page.isItemEnabled(id);
        }
        QCOMPARE(keys, anyKey); // the sixteen go together
        say(keys, "keys");
        say(page.isItemEnabled(Security::IDC_WEP2_KEY), "wep2");
        say(page.isItemEnabled(Security::IDC_ENCRYPTION), "check");
        // Added without say(), since it reports the tick and not whether the control is enabled.
        found << (page.isItemChecked(Security::IDC_ENCRYPTION) == BST_CHECKED ? "on" : "off");
        say(page.isItemEnabled(Security::IDC_AUTHENTICATION), "auth");
        QCOMPARE(found.join(QLatin1Char(' ')), expected);
    }

    void keyFaultsAreReportedOnTheSecurityPage_data()
    {
        // keyFormat is 1 for hexadecimal and 0 for characters. longKey 0 asks for 40 bits, which
        // is 5 characters or 10 digits, and 1 for 104 bits, which is 13 characters or 26 digits.
        // "selected" tells whether the faulty text must be left selected, ready to be typed over.
        QTest::addColumn<int>("keyFormat");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("longKey");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("defaultKey");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("selected");
        // One digit short of the ten that 40 bits need. A wrong length leaves the text selected.
        QTest::newRow("9 digits for 40 bits")
            << 1 << 0 << "Key1" << 0 << "123456789" << 0 << "Please input 10 Hexadecimal Digits"
            << int(Security::IDC_KEY1) << true;
        QTest::newRow("12 characters for 104 bits")
            << 0 << 0 << "Key2" << 1 << "abcdefghijkl" << 1 << "Please input 13 ASCII Chars"
            << int(Security::IDC_KEY2) << true;
        // The length of 26 is right and the last character is wrong, so this reaches the check of
        // the digits that follows the check of the length.
        QTest::newRow("a G among 26 digits")
            << 1 << 0 << "Key3" << 1 << "0123456789abcdef012345678G" << 2
            << "Please input 26 Hexadecimal Digits between 0-f" << int(Security::IDC_KEY3) << false;
        // defaultKey counts from 0, so 2 means Key3. An empty key is a fault here because it is
        // the default key.
        QTest::newRow("the default key is empty")
            << 1 << 0 << "Key3" << 0 << "" << 2 << "Default Key should not be empty"
            << int(Security::IDC_KEY3) << false;
        // The WEP2 key has one length, 32 digits, whatever the short or long choice says; this one
        // has 31.
        QTest::newRow("WEP2, 31 digits")
            << 1 << 1 << "Wep2Key" << 0 << "0123456789abcdef0123456789abcde" << 0
            << "Please input 32 Hexadecimal Digits" << int(Security::IDC_WEP2_KEY) << true;
        // An empty WEP2 key has a message of its own instead of the one about length.
        QTest::newRow("WEP2, empty") << 1 << 1 << "Wep2Key" << 0 << "" << 0
                                     << "You should input at least one key" << int(Security::IDC_WEP2_KEY)
                                     << false;
    }

    // Exactly one value is faulty in each row, so the message, the page and the focused field can
    // all be traced to it.
    void keyFaultsAreReportedOnTheSecurityPage()
    {
        QFETCH(int, keyFormat);
        QFETCH(int, mode);
        QFETCH(QString, value);
        QFETCH(int, longKey);
        QFETCH(QString, text);
        QFETCH(int, defaultKey);
        QFETCH(QString, message);
        QFETCH(int, field);
        QFETCH(bool, selected);
        start();
        // The other keys are valid for their format and length.
        const char* valid = keyFormat == 1 ? "0123456789" : "abcde";
        const std::string name = value.toStdString();
        // Builds the name of the length choice from that of the key: "Key2" gives "Key2Bit".
        const std::string bits = name + "Bit";
        CommitProfile("Home",
                      {{"SecurityEnable", 1},
                       {"KeyFormat", keyFormat},
                       {"EncryMode", mode},
                       {"WepKeyID", defaultKey},
                       {bits.c_str(), longKey}},
                      {{"Key1", valid}, {"Key2", valid}, {"Key3", valid}, {"Key4", valid}});
        // Written after the commit, so it replaces the valid key of the same name that the commit
        // put there.
        profiles::WriteProfileString(Section("Home"), name, text.toStdString().c_str());
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        // An edit on another page, which a refused OK must not write either.
        sheet.m_configurationPage.setItemText(k9172configuration::IDC_SSID, QStringLiteral("Elsewhere"));
        // The page is opened and left again, so that OK is pressed from page 2 and has to bring
        // the sheet back to page 1. The message list allows one message for both steps together.
        sheet.SetActivePage(1);
        sheet.SetActivePage(2);
        QVERIFY(!sheet.OnOK());
        QCOMPARE(sheet.GetActiveIndex(), 1);
        QCOMPARE(world->messages(), QStringList{message});
        Security& page = sheet.m_securityPage;
        QCOMPARE(page.host()->focusWidget(), page.itemWidget(field));
        // The whole text must be selected, as a comparison with the full faulty text shows.
        if (selected)
            QCOMPARE(qobject_cast<QLineEdit*>(page.itemWidget(field))->selectedText(), text);
        // The profile keeps its committed mark: a refused OK must not turn it back into an
        // unfinished one.
        QCOMPARE(StoredInt(Section("Home"), "valid"), 1);
        QCOMPARE(StoredText(Section("Home"), name.c_str()), text.toStdString()); // nothing was written
        // Mended: nor on the page before it: OK writes every page or none.
        QCOMPARE(StoredText(Section("Home"), "SSID"), std::string("<none>"));
    }

    // SecurityEnable is absent, so encryption is off. Neither text is a hexadecimal key of ten
    // digits, yet both are written back as they are, because the key checks apply when encryption
    // is on.
    void withoutEncryptionAnyKeyIsStored()
    {
        start();
        CommitProfile("Home", {{"KeyFormat", 1}}, {{"Key1", "not a key"}, {"Key2", "12"}});
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        sheet.SetActivePage(1);
        QVERIFY(sheet.OnOK());
        QVERIFY(world->messages().isEmpty());
        QCOMPARE(StoredText(Section("Home"), "Key1"), std::string("not a key"));
        QCOMPARE(StoredText(Section("Home"), "Key2"), std::string("12"));
    }

    // Mended: key bytes of 0x80 and above that the store holds are written back byte for byte while the user
    // leaves them alone, also when they pass through the field's focus, and are checked as bytes.
    void storedKeyBytesAreKept_data()
    {
        // With encryption off the bytes merely have to survive. With it on they must also pass the
        // length check, and the last row sends the focus through the field, which is a moment when
        // a page could rewrite its text.
        QTest::addColumn<int>("encryption");
        QTest::addColumn<int>("keyFormat");
        QTest::addColumn<bool>("entered");
        QTest::newRow("encryption off") << 0 << 1 << false;
        QTest::newRow("encryption on, characters") << 1 << 0 << false;
        QTest::newRow("encryption on, characters, the field entered") << 1 << 0 << true;
    }

    void storedKeyBytesAreKept()
    {
        QFETCH(int, encryption);
        QFETCH(int, keyFormat);
        QFETCH(bool, entered);
        start();
        // The literal is split because a hexadecimal escape takes every hexadecimal digit that
        // follows: in one piece the "cd" would become part of the escape. The key is five bytes:
        // a, b, 0xE9, c, d.
        const std::string key1("ab\xe9"
                               "cd");
        // Split for the same reason, as 1 and 2 are hexadecimal digits. Again five bytes, the
        // right length for a 40-bit key of characters; counted in the UTF-8 form of the shown text
        // it would be longer and be refused.
        const std::string key2("\xff\xfe\x80"
                               "12");
        CommitProfile("Home", {{"SecurityEnable", encryption}, {"KeyFormat", keyFormat}},
                      {{"Key1", key1}, {"Key2", key2}});
        k9172config sheet(kCaption, nullptr, &world->state);
        // The sheet must be active here, otherwise moving the focus would not give the fields
        // their focus events.
        QVERIFY(ShownOnTheSecurityPage(sheet));
        Security& page = sheet.m_securityPage;
        // One replacement character stands in the place of the byte 0xE9. The page has to keep the
        // stored bytes apart from this text to be able to write them back.
        QCOMPARE(page.itemText(Security::IDC_KEY1), QStringLiteral("ab\uFFFDcd"));
        if (entered) {
            // Moving on to the second field makes the first one both gain and lose the focus, and
            // its text must come through unchanged.
            page.setItemFocus(Security::IDC_KEY1);
            page.setItemFocus(Security::IDC_KEY2);
            QCOMPARE(page.itemText(Security::IDC_KEY1), QStringLiteral("ab\uFFFDcd"));
        }
        QVERIFY(sheet.OnOK());
        // No message may appear: with encryption on, both keys count as five characters.
        QCOMPARE(world->messages(), QStringList());
        QCOMPARE(StoredText(Section("Home"), "Key1"), key1);
        QCOMPARE(StoredText(Section("Home"), "Key2"), key2);
    }

    // A stored key the user retypes is stored as typed.
    void aStoredKeyRetypedIsStoredAsTyped()
    {
        // The other side of the previous test: once the user types, the stored bytes must no
        // longer be written in place of the text.
        start();
        CommitProfile("Home", {{"SecurityEnable", 1}, {"KeyFormat", 0}},
                      {{"Key1", "ab\xe9"
                                "cd"}});
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        sheet.SetActivePage(1);
        Security& page = sheet.m_securityPage;
        auto* field = qobject_cast<QLineEdit*>(page.itemWidget(Security::IDC_KEY1));
        // The typed characters replace the old text. Without the selection they would be added to
        // it and the key would be too long.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("abecd"));
        QVERIFY(sheet.OnOK());
        QCOMPARE(StoredText(Section("Home"), "Key1"), std::string("abecd"));
    }

    void aKeyTypedInItsFormatIsStored()
    {
        // A new profile is seeded with hexadecimal format and this test leaves the key length at
        // its short choice, so ten digits are the most the field should take.
        start();
        profiles::WriteProfileString("Profile", "CurrentProfile", "Home");
        k9172config sheet(kCaption, nullptr, &world->state);
        QVERIFY(ShownOnTheSecurityPage(sheet));
        Security& page = sheet.m_securityPage;
        // The key fields are disabled until encryption is turned on, so this comes before the
        // focus and the typing.
        QTest::mouseClick(page.itemWidget(Security::IDC_ENCRYPTION), Qt::LeftButton);
        page.setItemFocus(Security::IDC_KEY1); // the field takes the format as it is entered
        // Twelve digits are typed and ten arrive; the last two, "6f", are dropped by the field.
        // What remains is a complete 40-bit key, so OK accepts it.
        QTest::keyClicks(page.itemWidget(Security::IDC_KEY1), QStringLiteral("1a2b3c4d5e6f"));
        QCOMPARE(page.itemText(Security::IDC_KEY1), QStringLiteral("1a2b3c4d5e"));
        // An edit must make Apply available.
        QVERIFY(sheet.isItemEnabled(ID_APPLY_NOW));
        QVERIFY(sheet.OnOK());
        QCOMPARE(StoredInt(Section("Home"), "SecurityEnable"), 1);
        QCOMPARE(StoredText(Section("Home"), "Key1"), std::string("1a2b3c4d5e"));
        // 0 is the short length, which matches the ten digits stored.
        QCOMPARE(StoredInt(Section("Home"), "Key1Bit"), 0);
    }

    // The list offers WEP and the three WPA modes; a stored WPA mode loads with its passphrase in place of
    // the WEP keys, and one chosen on the page is stored with its passphrase.
    void wpaModesLoadAndSave_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("stored"); // else chosen on the page over a WEP profile
        // Two rows for each mode, named after the mode as the profiles code spells it, so a
        // failure shows which mode and which road it took.
        for (int mode = 1; mode <= 3; ++mode) {
            const QByteArray name = profiles::WpaModeName(profiles::WpaModeFromNumber(mode));
            QTest::newRow((name + ", stored").constData()) << mode << true;
            QTest::newRow((name + ", chosen").constData()) << mode << false;
        }
    }

    // Both roads have to meet in the same state: the passphrase enabled, the WEP controls disabled
    // and the same values in the store after OK.
    void wpaModesLoadAndSave()
    {
        QFETCH(int, mode);
        QFETCH(bool, stored);
        start();
        const std::string passphrase = "correct horse battery";
        if (stored)
            CommitProfile("Home", {{"SecurityEnable", 1}, {"WpaMode", mode}},
                          {{"WpaPassphrase", passphrase}});
        else
            CommitProfile("Home", {{"SecurityEnable", 1}, {"KeyFormat", 1}, {"Key3Bit", 1}}, kWepKeys);
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        sheet.SetActivePage(1);
        Security& page = sheet.m_securityPage;
        // WEP is entry 0 and the WPA modes follow at 1 to 3, so a WpaMode number serves directly
        // as its list index.
        QCOMPARE(page.itemCount(Security::IDC_ENCRYPTION_MODE), 4);
        QCOMPARE(page.itemString(Security::IDC_ENCRYPTION_MODE, 0), QStringLiteral("WEP"));
        QCOMPARE(page.itemString(Security::IDC_ENCRYPTION_MODE, mode),
                 QString::fromLatin1(profiles::WpaModeName(profiles::WpaModeFromNumber(mode))));
        if (stored) {
            QCOMPARE(page.currentSelection(Security::IDC_ENCRYPTION_MODE), mode);
            QCOMPARE(page.itemText(Security::IDC_PASSPHRASE), QString::fromStdString(passphrase));
        } else {
            QCOMPARE(page.currentSelection(Security::IDC_ENCRYPTION_MODE), 0);
            // The passphrase belongs to the WPA modes; while WEP is selected it cannot be entered.
            QVERIFY(!page.isItemEnabled(Security::IDC_PASSPHRASE));
            QCOMPARE(WepControlsEnabled(page), QStringLiteral("all"));
            // The mode comes before the text, since choosing it is what enables the passphrase
            // field.
            ChooseMode(page, mode);
            page.setItemText(Security::IDC_PASSPHRASE, QString::fromStdString(passphrase));
        }
        QVERIFY(page.isItemEnabled(Security::IDC_PASSPHRASE));
        QVERIFY(page.isItemEnabled(Security::IDC_SHOW_PASSPHRASE));
        // This includes the WEP2 field, which must be disabled as well.
        QCOMPARE(WepControlsEnabled(page), QStringLiteral("none"));
        QVERIFY(sheet.OnOK());
        QCOMPARE(world->messages(), QStringList());
        QCOMPARE(StoredInt(Section("Home"), "SecurityEnable"), 1);
        QCOMPARE(StoredInt(Section("Home"), "WpaMode"), mode);
        QCOMPARE(StoredText(Section("Home"), "WpaPassphrase"), passphrase);
        // A WPA mode is stored in WpaMode alone. EncryMode stays 0 and does not pass for the WEP2
        // choice.
        QCOMPARE(StoredInt(Section("Home"), "EncryMode"), 0);
    }

    // A passphrase is 8 to 63 printable ASCII characters or 64 hexadecimal digits; any other is refused on
    // OK, from this page or another, and on leaving the page, with nothing written.
    void passphraseLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        // 22 + 16 + 16 + 10 makes 64 digits. Both cases of the letters occur, so upper and lower
        // case are both tried.
        const QString hex64 =
            QStringLiteral("0123456789abcdefABCDEF0123456789abcdef0123456789abcdef0123456789");
        QTest::newRow("7 characters") << QStringLiteral("abcdefg") << false;
        // The fourth character is a space, which counts as printable and towards the length of 8.
        QTest::newRow("8 characters") << QStringLiteral("abc defg") << true;
        // The tilde is the last printable ASCII character, so this row sits at the upper end of
        // both the length and the character range.
        QTest::newRow("63 characters") << QString(63, QLatin1Char('~')) << true;
        QTest::newRow("64 hexadecimal digits") << hex64 << true;
        // The 64-character form is a raw key and not a passphrase, so a single g among the digits
        // is enough to refuse it.
        QTest::newRow("64 characters, not all digits") << hex64.left(63) + QLatin1Char('g') << false;
        QTest::newRow("65 characters") << hex64 + QLatin1Char('0') << false;
        // Nine characters, well within the length; the é alone causes the refusal.
        QTest::newRow("not ASCII") << QStringLiteral("pass\u00e9word") << false;
        QTest::newRow("empty") << QString() << false;
    }

    // The profile has encryption on and no WPA mode. The mode is chosen on the page and the text
    // put in, and then the two ways out are tried, each on its own store.
    void passphraseLimits()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const QString fault = QString::fromStdString(profiles::PassphraseFaultMessage());
        // The message is spelled out once here, so that the later comparisons can use the text
        // from the rules and still be tied to a known wording.
        QCOMPARE(fault, QStringLiteral("Please input 8 to 63 ASCII characters or 64 hexadecimal digits."));
        for (const char* way : {"OK", "leaving"}) {
            // start() builds the new world before the assignment destroys the old one. Dropping
            // the old one first means that two worlds never exist together. The previous pass's
            // sheet is already gone, as it belonged to the loop body.
            world.reset();
            start();
            CommitProfile("Home", {{"SecurityEnable", 1}});
            k9172config sheet(kCaption, nullptr, &world->state);
            sheet.Create();
            // An unsaved edit on another page; after a refusal it must not have reached the store,
            // which the last check of the loop verifies.
            sheet.m_configurationPage.setItemText(k9172configuration::IDC_SSID, QStringLiteral("Elsewhere"));
            sheet.SetActivePage(1);
            Security& page = sheet.m_securityPage;
            ChooseMode(page, 1);
            // Set as a program would: a typed text stops at the field's limit.
            page.setItemText(Security::IDC_PASSPHRASE, text);
            const QString how = QString::fromLatin1(way);
            bool accepted = false;
            if (how == "leaving") {
                sheet.SetActivePage(0);
                // The page can be left only if its check passes, so arriving at page 0 counts as
                // acceptance.
                accepted = sheet.GetActiveIndex() == 0;
            } else {
                accepted = sheet.OnOK();
            }
            // The extra argument prints which of the two ways failed, since both share one data
            // row.
            QVERIFY2(accepted == valid, way);
            if (valid) {
                QCOMPARE(world->messages(), QStringList());
                // A valid text has no refusal to examine, so the rest of the loop body is for the
                // faulty ones.
                continue;
            }
            QCOMPARE(world->messages(), QStringList{fault});
            QCOMPARE(sheet.GetActiveIndex(), 1);
            QCOMPARE(page.host()->focusWidget(), page.itemWidget(Security::IDC_PASSPHRASE));
            QCOMPARE(StoredInt(Section("Home"), "WpaMode"), -999);
            QCOMPARE(StoredText(Section("Home"), "WpaPassphrase"), std::string("<none>"));
            QCOMPARE(StoredText(Section("Home"), "SSID"), std::string("<none>"));
        }
    }

    // The passphrase is hidden until the check box shows it; both are reached with the keyboard.
    void passphraseShownAndHidden()
    {
        // The window has to be active, because the test works with the Tab order and the space bar
        // as a keyboard user would.
        start();
        CommitProfile("Home", {{"SecurityEnable", 1}, {"WpaMode", 2}}, {{"WpaPassphrase", "secret words"}});
        k9172config sheet(kCaption, nullptr, &world->state);
        QVERIFY(ShownOnTheSecurityPage(sheet));
        Security& page = sheet.m_securityPage;
        auto* field = qobject_cast<QLineEdit*>(page.itemWidget(Security::IDC_PASSPHRASE));
        auto* show = qobject_cast<QCheckBox*>(page.itemWidget(Security::IDC_SHOW_PASSPHRASE));
        // Both casts are checked together before either pointer is used.
        QVERIFY(field && show);
        QCOMPARE(field->accessibleName(), QStringLiteral("Passphrase"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // The field's limit and the rule's limit come from one constant, so the field cannot cut a
        // text that the rule would accept.
        QCOMPARE(field->maxLength(), profiles::kMaxPassphraseText);
        // Tab goes from the field to the check box.
        QWidget* next = field->nextInFocusChain();
        // Follows the focus chain as Tab would, passing over widgets that do not take Tab focus or
        // are not visible on the page. The chain is a ring, so the walk also stops on coming back
        // to the field; the comparison below then fails instead of the loop running on.
        while (next && next != field &&
               (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisibleTo(page.host())))
            next = next->nextInFocusChain();
        QCOMPARE(next, static_cast<QWidget*>(show));
        // The space bar ticks the box and then clears it, and the echo mode has to follow both
        // times.
        QTest::keyClick(show, Qt::Key_Space);
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        QTest::keyClick(show, Qt::Key_Space);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QVERIFY(sheet.OnOK());
        QCOMPARE(StoredText(Section("Home"), "WpaPassphrase"), std::string("secret words"));
    }

    // The WEP controls a WPA mode disables keep their values through its save, and are back with them when
    // WEP is chosen again, which removes the WPA values.
    void wepValuesSurviveWpa()
    {
        // Three snapshots tell the story: before WPA, after a save with WPA, and after WEP is
        // chosen again. The WEP values must be the same in all three.
        start();
        CommitProfile("Home",
                      {{"SecurityEnable", 1},
                       {"KeyFormat", 1},
                       {"WepKeyID", 2},
                       {"Key3Bit", 1},
                       {"AuthAlgorithm", 0},
                       {"EncryMode", 0}},
                      kWepKeys);
        // The fixture's profile lacks values the page writes as it shows them: one OK writes them first.
        saveAsShown();
        // Taken after that first OK, so a later difference can only come from the change of mode.
        const QStringList wepBefore = Snapshot(Section("Home"));
        {
            // Each visit has a scope of its own, so the first sheet is destroyed before the next
            // one is built and the second must load everything from the store.
            k9172config sheet(kCaption, nullptr, &world->state);
            sheet.Create();
            sheet.SetActivePage(1);
            Security& page = sheet.m_securityPage;
            ChooseMode(page, 3);
            QCOMPARE(WepControlsEnabled(page), QStringLiteral("none"));
            // Disabled but not emptied: the key's text stays in its field and is saved from there.
            QCOMPARE(page.itemText(Security::IDC_KEY3), QStringLiteral("0123456789abcdef0123456789"));
            page.setItemText(Security::IDC_PASSPHRASE, QStringLiteral("twelve chars"));
            QVERIFY(sheet.OnOK());
        }
        QCOMPARE(StoredInt(Section("Home"), "WpaMode"), 3);
        // The WPA entries differ by design after this save, so they are taken out of both lists
        // before the comparison. wepBefore itself stays complete for the final check.
        QStringList wpa = Snapshot(Section("Home"));
        wpa.removeIf([](const QString& v) { return v.startsWith(QLatin1String("Wpa")); });
        QStringList wep = wepBefore;
        wep.removeIf([](const QString& v) { return v.startsWith(QLatin1String("Wpa")); });
        QCOMPARE(wpa, wep);
        {
            k9172config sheet(kCaption, nullptr, &world->state);
            sheet.Create();
            sheet.SetActivePage(1);
            Security& page = sheet.m_securityPage;
            QCOMPARE(page.currentSelection(Security::IDC_ENCRYPTION_MODE), 3);
            // Entry 0 is WEP. Its controls must return with the values they had: WepKeyID 2 makes
            // the third key the default, and the second key has its text.
            ChooseMode(page, 0);
            QCOMPARE(WepControlsEnabled(page), QStringLiteral("all"));
            QVERIFY(!page.isItemEnabled(Security::IDC_PASSPHRASE));
            QCOMPARE(page.isItemChecked(Security::IDC_KEY3_DEFAULT), BST_CHECKED);
            QCOMPARE(page.itemText(Security::IDC_KEY2), QStringLiteral("abcdef0123"));
            QVERIFY(sheet.OnOK());
        }
        // Compared complete this time. The WPA entries must read as absent again, so the values
        // have to be removed and not merely emptied.
        QCOMPARE(Snapshot(Section("Home")), wepBefore);
    }

    // Profiles without WPA values open and save with every value as it was.
    void profilesWithoutWpaSaveUnchanged_data()
    {
        // The three kinds of profile without WPA: encryption off, WEP, and WEP2 with EncryMode 1.
        QTest::addColumn<int>("encryption");
        QTest::addColumn<int>("mode");
        QTest::newRow("open") << 0 << 0;
        QTest::newRow("WEP") << 1 << 0;
        QTest::newRow("WEP2") << 1 << 1;
    }

    // Opens and confirms a profile with nothing touched, which must leave the Security page's
    // values exactly as they were.
    void profilesWithoutWpaSaveUnchanged()
    {
        QFETCH(int, encryption);
        QFETCH(int, mode);
        start();
        // A copy, since the shared list is constant and the WEP2 key of 32 digits is wanted by
        // this test alone.
        auto texts = kWepKeys;
        texts.emplace_back("Wep2Key", "0123456789abcdef0123456789abcdef");
        CommitProfile("Home",
                      {{"SecurityEnable", encryption},
                       {"KeyFormat", 1},
                       {"EncryMode", mode},
                       {"WepKeyID", mode * 4},
                       {"Key3Bit", 1},
                       {"AuthAlgorithm", 0}},
                      texts);
        saveAsShown();
        // Taken after one save through saveAsShown(), so values that the committed profile lacked
        // are already there and do not show up as changes.
        const QStringList before = Snapshot(Section("Home"));
        // Guards the final comparison: had the first save written a WpaMode, both snapshots would
        // hold it and still agree.
        QVERIFY2(before.contains(QStringLiteral("WpaMode=<none>/-999")),
                 "no WPA value is written for a WEP or open profile");
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        sheet.SetActivePage(1);
        Security& page = sheet.m_securityPage;
        // The list offers WEP and the three WPA modes but not WEP2, so such a profile shows no
        // selection. OK must still keep its EncryMode 1, which the last comparison checks.
        QCOMPARE(page.currentSelection(Security::IDC_ENCRYPTION_MODE), mode != 0 ? -1 : 0);
        QVERIFY(!page.isItemEnabled(Security::IDC_PASSPHRASE));
        QVERIFY(sheet.OnOK());
        QCOMPARE(world->messages(), QStringList());
        QCOMPARE(Snapshot(Section("Home")), before);
    }

    // A survey pick opens the sheet for the network's security: WEP and the WPA2/WPA3 kinds with encryption
    // on, their mode chosen and a word on what to have ready; an open network, and a WPA network with TKIP
    // only (which the drivers do not join), with encryption off. A WPA pick is committed only with a
    // passphrase.
    void surveyPicksChooseTheNetworksSecurity_data()
    {
        // "mode" is the expected list index and, for the WPA rows, also the WpaMode to be stored.
        // An empty message means that the sheet must open without a word.
        QTest::addColumn<QString>("security");
        QTest::addColumn<int>("encryption");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        const QString wep = QStringLiteral("WEP Key is required!\nPlease have your WEP key ready.");
        const QString wpa = QStringLiteral("WPA passphrase is required!\nPlease have your passphrase ready.");
        QTest::newRow("open") << QStringLiteral("None") << 0 << 0 << QString();
        QTest::newRow("WEP") << QStringLiteral("WEP") << 1 << 0 << wep;
        // Treated like an open network: encryption off, list entry 0 and no reminder.
        QTest::newRow("WPA with TKIP") << QStringLiteral("WPA-PSK(TKIP)") << 0 << 0 << QString();
        QTest::newRow("WPA2") << QStringLiteral("WPA2-PSK") << 1 << 1 << wpa;
        QTest::newRow("WPA3") << QStringLiteral("WPA3-SAE") << 1 << 2 << wpa;
        QTest::newRow("WPA2/WPA3") << QStringLiteral("WPA2/WPA3") << 1 << 3 << wpa;
    }

    // The pick goes to a new profile: the constructor takes the security from it and shows the
    // reminder, the controls are checked after Create(), and the store after OK.
    void surveyPicksChooseTheNetworksSecurity()
    {
        QFETCH(QString, security);
        QFETCH(int, encryption);
        QFETCH(int, mode);
        QFETCH(QString, message);
        start();
        world->state.surveyFlag = true;
        world->state.surveySelection = {"Orchard", "AP", "6", security.toStdString(), "0050182A2202"};
        profiles::WriteProfileString("Profile", "CurrentProfile", "Orchard");
        k9172config sheet(kCaption, nullptr, &world->state);
        // Read before Create(): the reminder comes while the sheet is being built.
        QCOMPARE(world->messages(), message.isEmpty() ? QStringList() : QStringList{message});
        sheet.Create();
        sheet.SetActivePage(1);
        Security& page = sheet.m_securityPage;
        QCOMPARE(page.isItemChecked(Security::IDC_ENCRYPTION), encryption != 0 ? BST_CHECKED : BST_UNCHECKED);
        QCOMPARE(page.currentSelection(Security::IDC_ENCRYPTION_MODE), mode);
        QCOMPARE(page.isItemEnabled(Security::IDC_PASSPHRASE), mode != 0);
        // A WPA pick has its mode but no passphrase yet, so the first OK is refused. Once a
        // passphrase is entered, the second one below succeeds.
        if (mode != 0) {
            QVERIFY(!sheet.OnOK());
            // The list already holds the reminder from the survey, so the refusal is looked for at
            // its end.
            QCOMPARE(world->messages().last(), QString::fromStdString(profiles::PassphraseFaultMessage()));
            QCOMPARE(page.host()->focusWidget(), page.itemWidget(Security::IDC_PASSPHRASE));
            page.setItemText(Security::IDC_PASSPHRASE, QStringLiteral("ripe apples"));
        } else if (encryption != 0) {
            return; // the WEP keys' own checks are the tables above
        }
        QVERIFY(sheet.OnOK());
        QCOMPARE(StoredInt(Section("Orchard"), "SecurityEnable"), encryption);
        // A profile without WPA holds no WPA value.
        QCOMPARE(StoredInt(Section("Orchard"), "WpaMode"), mode != 0 ? mode : -999);
        QCOMPARE(StoredText(Section("Orchard"), "WpaPassphrase"),
                 std::string(mode != 0 ? "ripe apples" : "<none>"));
    }

private:
    // Opens the profile's sheet on the Security page and presses OK with nothing changed.
    void saveAsShown()
    {
        // The sheet is a local, so it is closed and destroyed on return, and the caller's snapshot
        // sees a store that no open page is working on. The caller must have committed the profile
        // first.
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        sheet.SetActivePage(1);
        QVERIFY(sheet.OnOK());
    }

    // A fresh store; with a region, the simulated adapter answers the region query with it.
    void start(int region = -1)
    {
        // The assignment replaces an earlier world, which makes start() usable again within one
        // test, as the loop in passphraseLimits does. The default -1 stands for no region.
        world = std::make_unique<testing_support::ProfileWorld>(region);
        QVERIFY(world->ready());
    }

    // Holds the store and the state that each sheet points to, so no sheet may live longer than it
    // does.
    std::unique_ptr<testing_support::ProfileWorld> world;
};

// Provides main() for this test program, separate from that of the profile sheet test. The moc
// output has to be included after the class it describes.
QTEST_MAIN(SecurityPageTest)
#include "security_page_test.moc"
