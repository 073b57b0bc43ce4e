// The Security page in the profile sheet, built alone on a fresh store: its control states as a table, the
// key checks with their messages and the field they leave selected, and what it stores.

#include "framework/message_box.h"
#include "gui/profile_sheet.h"
#include "profiles/profile_store.h"
#include "tests/support/profile_fixture.h"

#include <QLineEdit>
#include <QtTest>

using namespace framework;
using testing_support::CommitProfile;
using testing_support::StoredInt;
using testing_support::StoredText;

namespace {

using Security = k9172security;

const QString kCaption = QStringLiteral("Profile Setting");

std::string Section(const char* name)
{
    return profiles::ProfileSection(name);
}

} // namespace

class SecurityPageTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { testing_support::FailOnControlWarnings(); }

    void cleanup() { world.reset(); }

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
        QTest::newRow("init, Shared Key") << 1 << 0 << 0 << 1 << "init"
                                          << "list formats keys -wep2 -check on auth";
        QTest::newRow("init, Open, enabled") << 0 << 1 << 0 << 1 << "init"
                                             << "list formats keys wep2 check on auth";
        QTest::newRow("init, Open, not enabled") << 0 << 0 << 0 << 1 << "init"
                                                 << "-list -formats -keys -wep2 check off auth";
        QTest::newRow("shown while Ad-Hoc") << 0 << 0 << 0 << 0 << "init"
                                            << "-list -formats -keys -wep2 check off -auth";
        QTest::newRow("toggle on") << 0 << 0 << 0 << 1 << "toggle"
                                   << "list formats keys -wep2 check on auth";
        QTest::newRow("toggle off") << 0 << 1 << 0 << 1 << "toggle"
                                    << "-list -formats -keys -wep2 check off auth";
        QTest::newRow("toggle on while Ad-Hoc") << 0 << 0 << 0 << 0 << "toggle"
                                                << "list formats keys -wep2 check on -auth";
        QTest::newRow("Shared Key chosen") << 0 << 0 << 0 << 1 << "auth 1"
                                           << "list formats keys -wep2 -check on auth";
        QTest::newRow("back to Open System") << 1 << 0 << 0 << 1 << "auth 0"
                                             << "list formats keys -wep2 check on auth";
        QTest::newRow("Open System, not enabled") << 0 << 0 << 0 << 1 << "auth 0"
                                                  << "-list -formats -keys -wep2 check off auth";
        QTest::newRow("mode 0") << 0 << 1 << 0 << 1 << "mode"
                                << "list formats keys -wep2 check on auth";
        QTest::newRow("WEP2, init, Shared Key") << 1 << 0 << 1 << 1 << "init"
                                                << "list formats -keys wep2 -check on auth";
        QTest::newRow("WEP2, init, Open, enabled") << 0 << 1 << 1 << 1 << "init"
                                                   << "list formats keys wep2 check on auth";
        QTest::newRow("WEP2, toggle on") << 0 << 0 << 1 << 1 << "toggle"
                                         << "list formats -keys wep2 check on auth";
        QTest::newRow("WEP2, Shared Key chosen") << 0 << 0 << 1 << 1 << "auth 1"
                                                 << "list -formats -keys wep2 -check on auth";
        QTest::newRow("WEP2, Open System, enabled") << 0 << 1 << 1 << 1 << "auth 0"
                                                    << "list -formats -keys wep2 -check on auth";
    }

    void securityControlStates()
    {
        QFETCH(int, auth);
        QFETCH(int, encryption);
        QFETCH(int, mode);
        QFETCH(int, networkType);
        QFETCH(QString, event);
        QFETCH(QString, expected);
        start();
        world->state.record.NetworkType = 1;
        CommitProfile("Home", {{"AuthAlgorithm", auth},
                               {"SecurityEnable", encryption},
                               {"EncryMode", mode},
                               {"NetworkType", networkType}});
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        sheet.SetActivePage(1);
        Security& page = sheet.m_securityPage;
        if (event == "toggle") {
            QTest::mouseClick(page.itemWidget(Security::IDC_ENCRYPTION), Qt::LeftButton);
        } else if (event.startsWith("auth")) {
            page.setCurrentSelection(Security::IDC_AUTHENTICATION, event.back().digitValue());
            page.OnCommand(Security::IDC_AUTHENTICATION, CBN_SELCHANGE);
        } else if (event == "mode") {
            page.setCurrentSelection(Security::IDC_ENCRYPTION_MODE, 0);
            page.OnCommand(Security::IDC_ENCRYPTION_MODE, CBN_SELCHANGE);
        }
        QStringList found;
        auto say = [&](bool on, const char* what) { found << (on ? "" : "-") + QString::fromLatin1(what); };
        say(page.isItemEnabled(Security::IDC_ENCRYPTION_MODE), "list");
        say(page.isItemEnabled(Security::IDC_ASCII) && page.isItemEnabled(Security::IDC_HEXADECIMAL),
            "formats");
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
        found << (page.isItemChecked(Security::IDC_ENCRYPTION) == BST_CHECKED ? "on" : "off");
        say(page.isItemEnabled(Security::IDC_AUTHENTICATION), "auth");
        QCOMPARE(found.join(QLatin1Char(' ')), expected);
    }

    void keyFaultsAreReportedOnTheSecurityPage_data()
    {
        QTest::addColumn<int>("keyFormat");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("longKey");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("defaultKey");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("selected");
        QTest::newRow("9 digits for 40 bits")
            << 1 << 0 << "Key1" << 0 << "123456789" << 0 << "Please input 10 Hexadecimal Digits"
            << int(Security::IDC_KEY1) << true;
        QTest::newRow("12 characters for 104 bits")
            << 0 << 0 << "Key2" << 1 << "abcdefghijkl" << 1 << "Please input 13 ASCII Chars"
            << int(Security::IDC_KEY2) << true;
        QTest::newRow("a G among 26 digits")
            << 1 << 0 << "Key3" << 1 << "0123456789abcdef012345678G" << 2
            << "Please input 26 Hexadecimal Digits between 0-f" << int(Security::IDC_KEY3) << false;
        QTest::newRow("the default key is empty")
            << 1 << 0 << "Key3" << 0 << "" << 2 << "Default Key should not be empty"
            << int(Security::IDC_KEY3) << false;
        QTest::newRow("WEP2, 31 digits")
            << 1 << 1 << "Wep2Key" << 0 << "0123456789abcdef0123456789abcde" << 0
            << "Please input 32 Hexadecimal Digits" << int(Security::IDC_WEP2_KEY) << true;
        QTest::newRow("WEP2, empty") << 1 << 1 << "Wep2Key" << 0 << "" << 0
                                     << "You should input at least one key" << int(Security::IDC_WEP2_KEY)
                                     << false;
    }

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
        const std::string bits = name + "Bit";
        CommitProfile("Home",
                      {{"SecurityEnable", 1},
                       {"KeyFormat", keyFormat},
                       {"EncryMode", mode},
                       {"WepKeyID", defaultKey},
                       {bits.c_str(), longKey}},
                      {{"Key1", valid}, {"Key2", valid}, {"Key3", valid}, {"Key4", valid}});
        profiles::WriteProfileString(Section("Home"), name, text.toStdString().c_str());
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        // An edit on another page, which a refused OK must not write either.
        sheet.m_configurationPage.setItemText(k9172configuration::IDC_SSID, QStringLiteral("Elsewhere"));
        sheet.SetActivePage(1);
        sheet.SetActivePage(2);
        QVERIFY(!sheet.OnOK());
        QCOMPARE(sheet.GetActiveIndex(), 1);
        QCOMPARE(world->messages(), QStringList{message});
        Security& page = sheet.m_securityPage;
        QCOMPARE(page.host()->focusWidget(), page.itemWidget(field));
        if (selected)
            QCOMPARE(qobject_cast<QLineEdit*>(page.itemWidget(field))->selectedText(), text);
        QCOMPARE(StoredInt(Section("Home"), "valid"), 1);
        QCOMPARE(StoredText(Section("Home"), name.c_str()), text.toStdString()); // nothing was written
        // Mended: nor on the page before it: OK writes every page or none.
        QCOMPARE(StoredText(Section("Home"), "SSID"), std::string("<none>"));
    }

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
        const std::string key1("ab\xe9"
                               "cd");
        const std::string key2("\xff\xfe\x80"
                               "12");
        CommitProfile("Home", {{"SecurityEnable", encryption}, {"KeyFormat", keyFormat}},
                      {{"Key1", key1}, {"Key2", key2}});
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        sheet.ShowWindow(true);
        sheet.SetForegroundWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.host()));
        sheet.SetActivePage(1);
        Security& page = sheet.m_securityPage;
        QCOMPARE(page.itemText(Security::IDC_KEY1), QStringLiteral("ab\uFFFDcd"));
        if (entered) {
            page.setItemFocus(Security::IDC_KEY1);
            page.setItemFocus(Security::IDC_KEY2);
            QCOMPARE(page.itemText(Security::IDC_KEY1), QStringLiteral("ab\uFFFDcd"));
        }
        QVERIFY(sheet.OnOK());
        QCOMPARE(world->messages(), QStringList());
        QCOMPARE(StoredText(Section("Home"), "Key1"), key1);
        QCOMPARE(StoredText(Section("Home"), "Key2"), key2);
    }

    // A stored key the user retypes is stored as typed.
    void aStoredKeyRetypedIsStoredAsTyped()
    {
        start();
        CommitProfile("Home", {{"SecurityEnable", 1}, {"KeyFormat", 0}},
                      {{"Key1", "ab\xe9"
                                "cd"}});
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        sheet.SetActivePage(1);
        Security& page = sheet.m_securityPage;
        auto* field = qobject_cast<QLineEdit*>(page.itemWidget(Security::IDC_KEY1));
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("abecd"));
        QVERIFY(sheet.OnOK());
        QCOMPARE(StoredText(Section("Home"), "Key1"), std::string("abecd"));
    }

    void aKeyTypedInItsFormatIsStored()
    {
        start();
        profiles::WriteProfileString("Profile", "CurrentProfile", "Home");
        k9172config sheet(kCaption, nullptr, &world->state);
        sheet.Create();
        sheet.ShowWindow(true);
        sheet.SetForegroundWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet.host()));
        sheet.SetActivePage(1);
        Security& page = sheet.m_securityPage;
        QTest::mouseClick(page.itemWidget(Security::IDC_ENCRYPTION), Qt::LeftButton);
        page.setItemFocus(Security::IDC_KEY1); // the field takes the format as it is entered
        QTest::keyClicks(page.itemWidget(Security::IDC_KEY1), QStringLiteral("1a2b3c4d5e6f"));
        QCOMPARE(page.itemText(Security::IDC_KEY1), QStringLiteral("1a2b3c4d5e"));
        QVERIFY(sheet.isItemEnabled(ID_APPLY_NOW));
        QVERIFY(sheet.OnOK());
        QCOMPARE(StoredInt(Section("Home"), "SecurityEnable"), 1);
        QCOMPARE(StoredText(Section("Home"), "Key1"), std::string("1a2b3c4d5e"));
        QCOMPARE(StoredInt(Section("Home"), "Key1Bit"), 0);
    }

private:
    // A fresh store; with a region, the simulated adapter answers the region query with it.
    void start(int region = -1)
    {
        world = std::make_unique<testing_support::ProfileWorld>(region);
        QVERIFY(world->ready());
    }

    std::unique_ptr<testing_support::ProfileWorld> world;
};

QTEST_MAIN(SecurityPageTest)
#include "security_page_test.moc"
