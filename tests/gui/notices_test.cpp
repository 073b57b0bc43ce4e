// Notices of connection changes against the simulated adapter, through the notice seam: none at start-up,
// one per change of the tray state with the network's name, none while switched off in the tray menu, and
// that switch kept in the profile store across a restart; a wrong WEP key told as the key error alone, the
// radio switched off told as such, and, with no notification service, the removal's balloon on an icon that
// is there to show it. The session bus is one that nothing answers at: no notice reaches a real desktop.

#include "framework/notify_icon.h"
#include "gui/main_sheet.h"
#include "platform/registry.h"
#include "profiles/profile_store.h"
#include "res/icons.h"
#include "res/menus.h"
#include "sim/device_registration.h"
#include "tests/support/profile_fixture.h"
#include "tests/support/sheet_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>

using driver::TrayState;
using testing_support::Reg;
using testing_support::Sim;
using testing_support::WaitForSimState;

class NoticesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        framework::SetPopupMenuHook([this](const res::Menu& menu, int, const std::set<int>& checked,
                                           const std::vector<framework::PopupEntry>&) {
            shownMenu = menu;
            menuChecks = checked;
            return menuAnswer;
        });
    }

    void init()
    {
        testing_support::FailOnControlWarnings();
        fixture = testing_support::JoinedDemoFixture();
        QVERIFY(fixture != nullptr);
    }

    void cleanup() { fixture.reset(); }

    void noneAtStartUpThenOnePerChange()
    {
        sheet = &fixture->MakeSheet();
        QVERIFY(fixture->Settle());
        tick(4);
        QCOMPARE(summaries(), QStringList());

        QCOMPARE(Sim({"set", "connection-state", "0"}).exitCode, 0);
        tick(6);
        QCOMPARE(summaries(), QStringList{"Disconnected from Orchard"});
        QCOMPARE(fixture->notices.last().body, QStringLiteral("The wireless adapter lost the connection."));
        QCOMPARE(fixture->notices.last().category, QStringLiteral("network.disconnected"));

        QCOMPARE(Sim({"set", "connection-state", "15"}).exitCode, 0);
        tick(6);
        QCOMPARE(summaries().mid(1), QStringList{"Connected to Orchard"});

        // The key refused: the record must have WEP on for the adapter's key error to count.
        auto& hive = platform::GetHive(platform::RootKey::LocalMachine);
        hive.setValue(std::string(sim::kClassRoot) + sim::DriverKeyName(), "WepControl",
                      platform::RegType::Sz, "1", 1);
        sheet->LoadDriverParameters();
        QCOMPARE(Sim({"set", "wep-key-error", "1"}).exitCode, 0);
        tick(6);
        QCOMPARE(sheet->state().trayState, TrayState::WepKeyError);
        QCOMPARE(summaries().mid(2), QStringList{"WEP key error on Orchard"});
        QCOMPARE(fixture->notices.last().category, QStringLiteral("network.error"));

        QCOMPARE(Sim({"unplug"}).exitCode, 0);
        tick(3);
        QCOMPARE(sheet->state().trayState, TrayState::NoAdapter);
        QCOMPARE(summaries().mid(3), QStringList{"Disconnected from Orchard"});
        QCOMPARE(fixture->notices.last().body, QStringLiteral("The wireless adapter was removed."));
    }

    // A driver slow under load may fail the first decoding's reading of the link: the state the user starts
    // from is the first one the driver reported, so the link found at the next decoding is no change.
    void aStartIsTheFirstLinkStateRead()
    {
        QCOMPARE(Sim({"fail", "CMD_CONNECTION_STATE", "1"}).exitCode, 0);
        sheet = &fixture->MakeSheet();
        QVERIFY(fixture->Settle());
        tick(4);
        QCOMPARE(sheet->state().trayState, TrayState::Connected);
        QCOMPARE(summaries(), QStringList());

        // What follows is told as from any start.
        QCOMPARE(Sim({"set", "connection-state", "0"}).exitCode, 0);
        tick(6);
        QCOMPARE(summaries(), QStringList{"Disconnected from Orchard"});
        QCOMPARE(Sim({"set", "connection-state", "15"}).exitCode, 0);
        tick(6);
        QCOMPARE(summaries().mid(1), QStringList{"Connected to Orchard"});
    }

    // An adapter that starts without a link: its first connection is a change and is told.
    void startedWithoutALinkTheConnectionIsTold()
    {
        QCOMPARE(Sim({"set", "connection-state", "0"}).exitCode, 0);
        sheet = &fixture->MakeSheet();
        tick(4);
        QCOMPARE(sheet->state().trayState, TrayState::NotConnected);
        joinAgain();
        QCOMPARE(sheet->state().trayState, TrayState::Connected);
        QCOMPARE(summaries(), QStringList{"Connected to Orchard"});
        QCOMPARE(fixture->notices.last().category, QStringLiteral("network.connected"));
    }

    // The tray menu keeps its items in their order, with the switch last before "exit", checked at first;
    // switched off, changes are followed in silence, and the switch survives a restart.
    void theMenuSwitchTurnsNoticesOffAndIsKept()
    {
        sheet = &fixture->MakeSheet();
        QVERIFY(fixture->Settle());
        sheet->ShowWindow(false);
        menuAnswer = 0;
        sheet->OnTrayNotify(framework::WM_RBUTTONDOWN);
        QStringList items;
        for (const res::MenuItem& item : shownMenu.items)
            items << QString::fromUtf8(item.text);
        QCOMPARE(items,
                 (QStringList{"open window", "always on top", "Notify on connection changes", "", "exit"}));
        QCOMPARE(shownMenu.items[2].command, res::ID_NOTIFY_CHANGES);
        QCOMPARE(menuChecks, std::set<int>{2});

        menuAnswer = res::ID_NOTIFY_CHANGES;
        sheet->OnTrayNotify(framework::WM_RBUTTONDOWN);
        QVERIFY(!sheet->NoticesOn());
        QVERIFY(!sheet->IsWindowVisible());
        QCOMPARE(Sim({"set", "connection-state", "0"}).exitCode, 0);
        tick(6);
        QCOMPARE(sheet->state().trayState, TrayState::NotConnected);
        QCOMPARE(summaries(), QStringList());

        // Another process reads the switch in the store.
        const auto query = Reg({"query", "HKCU\\software\\Orvex Wireless\\k9172ui\\Settings"});
        QCOMPARE(query.exitCode, 0);
        QVERIFY2(QString::fromStdString(query.out).contains(QStringLiteral("NotifyOnConnectionChanges")),
                 query.out.c_str());

        sheet = &fixture->RestartSheet();
        sheet->ShowWindow(false);
        menuAnswer = 0;
        sheet->OnTrayNotify(framework::WM_RBUTTONDOWN);
        QCOMPARE(menuChecks, std::set<int>{});
        // Switched on again, a later change is told; the change made while off is not told late.
        menuAnswer = res::ID_NOTIFY_CHANGES;
        sheet->OnTrayNotify(framework::WM_RBUTTONDOWN);
        QVERIFY(sheet->NoticesOn());
        tick(4);
        QCOMPARE(sheet->state().trayState, TrayState::NotConnected);
        QCOMPARE(summaries(), QStringList());
        joinAgain();
        QCOMPARE(summaries(), QStringList{"Connected to Orchard"});
        sheet = &fixture->RestartSheet();
        QVERIFY(sheet->NoticesOn());
    }

    // A profile with WEP on and a key the network does not take: only the key error is told, never first a
    // connection to the network.
    void aWrongWepKeyIsToldAsTheKeyErrorAlone()
    {
        sheet = &fixture->MakeSheet();
        QVERIFY(fixture->Settle());
        testing_support::CommitProfile("Mill", {{"NetworkType", 1}, {"SecurityEnable", 1}, {"KeyFormat", 1}},
                                       {{"SSID", "Millhouse"}, {"Key1", "0000000000"}});
        profiles::WriteProfileString("Profile", "ActiveProfile", "Mill");
        sheet->ApplyProfile(gui::PageServices::ApplyKind::Asked);
        // Each round lets the adapter finish its join, then the poll read it.
        for (int round = 0; round < 4; ++round) {
            QVERIFY(WaitForSimState(15));
            tick(3);
        }
        QCOMPARE(sheet->state().trayState, TrayState::WepKeyError);
        QVERIFY2(!summaries().contains(QStringLiteral("Connected to Millhouse")),
                 qPrintable(summaries().join(QLatin1Char('|'))));
        QCOMPARE(summaries().count(QStringLiteral("WEP key error on Millhouse")), 1);
        QCOMPARE(summaries().last(), QStringLiteral("WEP key error on Millhouse"));
    }

    // A WPA profile joins with the right passphrase and is told so; with a wrong one the tray shows the key
    // error in the passphrase's words, and only that is told.
    void aWpaJoinIsToldByItsPassphrase_data()
    {
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("notTold");
        QTest::newRow("right") << QStringLiteral("keepers of the light") << int(TrayState::Connected)
                               << QStringLiteral("Connected to Lighthouse")
                               << QStringLiteral("Connected to Lighthouse")
                               << QStringLiteral("WPA passphrase error on Lighthouse");
        QTest::newRow("wrong") << QStringLiteral("keepers of the dark") << int(TrayState::WepKeyError)
                               << QStringLiteral("WPA PASSPHRASE ERROR")
                               << QStringLiteral("WPA passphrase error on Lighthouse")
                               << QStringLiteral("Connected to Lighthouse");
    }

    void aWpaJoinIsToldByItsPassphrase()
    {
        QFETCH(QString, passphrase);
        QFETCH(int, state);
        QFETCH(QString, tip);
        QFETCH(QString, told);
        QFETCH(QString, notTold);
        fixture.reset();
        fixture = std::make_unique<testing_support::SheetFixture>(
            true, std::vector<std::string>{"--world", testing_support::WpaWorldPath(), "--scan-ms", "0"});
        QVERIFY(fixture->sim()->ready());
        sheet = &fixture->MakeSheet();
        QVERIFY(fixture->Settle());
        testing_support::CommitProfile("Light", {{"NetworkType", 1}, {"SecurityEnable", 1}, {"WpaMode", 1}},
                                       {{"SSID", "Lighthouse"}, {"WpaPassphrase", passphrase.toStdString()}});
        profiles::WriteProfileString("Profile", "ActiveProfile", "Light");
        sheet->ApplyProfile(gui::PageServices::ApplyKind::Asked);
        for (int round = 0; round < 4; ++round) {
            QVERIFY(WaitForSimState(15));
            tick(3);
        }
        QCOMPARE(int(sheet->state().trayState), state);
        QCOMPARE(sheet->trayIcon().tip(), tip);
        QCOMPARE(summaries().count(told), 1);
        QVERIFY2(!summaries().contains(notTold), qPrintable(summaries().join(QLatin1Char('|'))));
    }

    // The radio switched off from the Status page is no lost connection: the notice says what happened.
    void theRadioSwitchedOffIsToldAsSuch()
    {
        sheet = &fixture->MakeSheet();
        QVERIFY(fixture->Settle());
        QWidget* radio = sheet->m_statusPage.itemWidget(k9172status::IDC_RADIO_BUTTON);
        QCOMPARE(qobject_cast<QAbstractButton*>(radio)->text(), QStringLiteral("Radio Off"));
        QTest::mouseClick(radio, Qt::LeftButton);
        tick(6);
        QCOMPARE(sheet->state().trayState, TrayState::NotConnected);
        QCOMPARE(summaries(), QStringList{"Disconnected from Orchard"});
        QCOMPARE(fixture->notices.last().body,
                 QStringLiteral("The wireless adapter's radio was switched off."));
        QCOMPARE(fixture->notices.last().category, QStringLiteral("network.disconnected"));

        QTest::mouseClick(radio, Qt::LeftButton);
        QVERIFY(WaitForSimState(15));
        tick(6);
        QCOMPARE(summaries().mid(1), QStringList{"Connected to Orchard"});
    }

    // Without a notification service the notice is the icon's balloon, and the icon goes with the adapter:
    // it comes back to carry the balloon of the removal, showing the removed state, until the adapter
    // returns.
    void withoutAServiceTheRemovalIsShownOnTheIcon()
    {
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
        sheet = &fixture->MakeSheet();
        QVERIFY(fixture->Settle());
        gui::SetNoticeHook({});
        QCOMPARE(Sim({"unplug"}).exitCode, 0);
        tick(3);
        QCOMPARE(sheet->state().trayState, TrayState::NoAdapter);
        QVERIFY(sheet->trayIcon().isShown());
        QCOMPARE(sheet->trayIcon().iconId(), res::IDI_TROUBLE);
        QCOMPARE(sheet->trayIcon().tip(), QStringLiteral("Device Removed"));
        tick(3);
        QVERIFY(sheet->trayIcon().isShown());

        // Back, the adapter takes the active profile again and joins once more.
        QCOMPARE(Sim({"plug"}).exitCode, 0);
        QVERIFY(WaitForSimState(15));
        tick(3);
        QVERIFY(WaitForSimState(15));
        tick(4);
        QCOMPARE(sheet->state().trayState, TrayState::Connected);
        QCOMPARE(sheet->trayIcon().iconId(), res::IDI_CONNECTED);
        QCOMPARE(sheet->trayIcon().tip(), QStringLiteral("Connected to Orchard"));
    }

private:
    QStringList summaries() const
    {
        QStringList texts;
        for (const gui::DesktopNotice& notice : fixture->notices)
            texts << notice.summary;
        return texts;
    }
    void tick(int count = 1) { fixture->Tick(count); }
    // The link returns to a sheet that has not seen the network's name yet: it applies the active profile
    // first (the return handling), and the adapter joins again.
    void joinAgain()
    {
        QCOMPARE(Sim({"set", "connection-state", "15"}).exitCode, 0);
        tick(3);
        QVERIFY(WaitForSimState(15));
        tick(4);
    }

    std::unique_ptr<testing_support::SheetFixture> fixture;
    CK9172uiDlg* sheet = nullptr;
    res::Menu shownMenu{"", {}};
    std::set<int> menuChecks;
    unsigned menuAnswer = 0;
};

int main(int argc, char** argv)
{
    // Set before anything of Qt reaches for the session bus.
    QTemporaryDir noBus;
    const QByteArray address = "unix:path=" + noBus.filePath(QStringLiteral("no-bus")).toUtf8();
    setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
    QApplication app(argc, argv);
    NoticesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "notices_test.moc"
