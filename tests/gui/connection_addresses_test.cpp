// The Status page's Connection group against the simulated adapter, in network and mount namespaces of the
// test's own: a link with the adapter's MAC address, with addresses, a default route and a resolver file of
// the test's, beside another link with addresses and a route of its own. The page shows exactly the
// adapter's link while connected and nothing while not, says so where no link has the adapter's address,
// and drops a reading made for a connection that is already gone.

#include "gui/main_sheet.h"
#include "tests/support/private_network.h"
#include "tests/support/sheet_fixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using testing_support::RunCommand;
using testing_support::Sim;
using Status = k9172status;

namespace {

// Set in main, before any thread starts: empty when the process is in its private namespaces.
QString g_noPrivateNetwork;

// The demo world's adapter.
constexpr const char* kAdapterMac = "00:0a:91:72:a0:01";
constexpr const char* kAdapterLink = "k9172a0";
constexpr const char* kOtherLink = "k9172b0";
constexpr const char* kResolver = "# made by the test\n"
                                  "search example.net\n"
                                  "nameserver 192.0.2.53\n"
                                  "nameserver 2001:db8::53\n";

constexpr int kFields[] = {Status::IDC_INTERFACE, Status::IDC_IPV4_ADDRESS, Status::IDC_IPV6_ADDRESS,
                           Status::IDC_DEFAULT_GATEWAY, Status::IDC_DNS_SERVERS};
const QStringList kCaptions{"Interface", "IPv4 Address", "IPv6 Address", "Default Gateway", "DNS Servers"};
const QStringList kEmpty{"", "", "", "", ""};
const QStringList kAdapterShown{"k9172a0", "192.0.2.10/24, 203.0.113.5/28", "2001:db8::10/64",
                                "192.0.2.1, 2001:db8::1", "192.0.2.53, 2001:db8::53"};
const QStringList kNoLinkShown{"No network interface for this adapter", "", "", "", ""};

std::string IpPath()
{
    for (const char* path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"})
        if (access(path, X_OK) == 0)
            return path;
    return "ip";
}

bool Ip(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{IpPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto result = RunCommand(argv);
    if (result.exitCode != 0)
        qWarning("ip: %s", result.err.c_str());
    return result.exitCode == 0;
}

// A link that is up with this MAC address: a dummy one, or one end of a pair where the kernel has no dummy
// links (the other end up too, so that the link has a carrier).
bool AddLink(const std::string& name, const std::string& mac)
{
    const auto dummy = RunCommand({IpPath(), "link", "add", name, "type", "dummy"});
    if (dummy.exitCode != 0 && !(Ip({"link", "add", name, "type", "veth", "peer", "name", name + "p"}) &&
                                 Ip({"link", "set", name + "p", "up"})))
        return false;
    return Ip({"link", "set", name, "address", mac}) && Ip({"link", "set", name, "up"});
}

} // namespace

class ConnectionAddressesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!g_noPrivateNetwork.isEmpty())
            QSKIP(qPrintable(g_noPrivateNetwork));
        // The resolver file of the test over the machine's, in the test's own mounts only.
        QVERIFY(resolverFolder.isValid());
        QFile resolver(resolverFolder.filePath(QStringLiteral("resolv.conf")));
        QVERIFY(resolver.open(QIODevice::WriteOnly) && resolver.write(kResolver) > 0);
        resolver.close();
        if (access("/etc/resolv.conf", F_OK) != 0)
            QSKIP("this machine has no /etc/resolv.conf to cover");
        QVERIFY2(mount(qPrintable(resolver.fileName()), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0,
                 std::strerror(errno));
        // Another link, with a default route of its own: neither its addresses nor its gateway are the
        // adapter's.
        QVERIFY(AddLink(kOtherLink, "02:00:5e:10:00:02"));
        QVERIFY(Ip({"address", "add", "198.51.100.7/24", "dev", kOtherLink}));
        QVERIFY(Ip({"-6", "address", "add", "2001:db8:1::7/64", "dev", kOtherLink, "nodad"}));
        QVERIFY(Ip({"route", "add", "default", "via", "198.51.100.1", "dev", kOtherLink, "metric", "500"}));
    }

    void init()
    {
        testing_support::FailOnControlWarnings();
        fixture = testing_support::JoinedDemoFixture();
        QVERIFY(fixture != nullptr);
    }

    void cleanup()
    {
        fixture.reset();
        RunCommand({IpPath(), "link", "del", kAdapterLink});
    }

    void showsTheAdapterLinkWhileConnected()
    {
        addAdapterLink();
        QVERIFY(settle());
        Status& page = statusPage();
        for (qsizetype i = 0; i < kCaptions.size(); ++i) {
            QWidget* field = page.itemWidget(kFields[i]);
            QCOMPARE(testing_support::AccessibleName(field), kCaptions[i]);
            QVERIFY(field->focusPolicy() & Qt::TabFocus);
        }
        QTRY_COMPARE(shown(page), kAdapterShown);

        QCOMPARE(Sim({"set", "connection-state", "0"}).exitCode, 0);
        fixture->Tick(4);
        QCOMPARE(fixture->sheet().state().trayState, driver::TrayState::NotConnected);
        QCOMPARE(shown(page), kEmpty);

        // The second connection is read again: the addresses it finds are the link's now.
        QVERIFY(Ip({"address", "del", "203.0.113.5/28", "dev", kAdapterLink}));
        QCOMPARE(Sim({"set", "connection-state", "15"}).exitCode, 0);
        fixture->Tick(4);
        QStringList now = kAdapterShown;
        now[1] = QStringLiteral("192.0.2.10/24");
        QTRY_COMPARE(shown(page), now);
    }

    void saysSoWhereNoLinkHasTheAdapterAddress()
    {
        QVERIFY(settle());
        Status& page = statusPage();
        QTRY_COMPARE(shown(page), kNoLinkShown);
        QCOMPARE(testing_support::AccessibleValue(page.itemWidget(Status::IDC_INTERFACE)), kNoLinkShown[0]);

        QCOMPARE(Sim({"unplug"}).exitCode, 0);
        fixture->Tick(3);
        QCOMPARE(fixture->sheet().state().trayState, driver::TrayState::NoAdapter);
        QCOMPARE(shown(page), kEmpty);
    }

    // A reading still on its way when the link goes is not shown after it.
    void aReadingForAGoneConnectionIsDropped()
    {
        addAdapterLink();
        QVERIFY(settle());
        Status& page = statusPage();
        QTRY_COMPARE(shown(page), kAdapterShown);
        page.FollowConnection(false);
        page.FollowConnection(true);
        page.FollowConnection(false);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(shown(page), kEmpty);
    }

private:
    void addAdapterLink()
    {
        QVERIFY(AddLink(kAdapterLink, kAdapterMac));
        QVERIFY(Ip({"address", "add", "192.0.2.10/24", "dev", kAdapterLink}));
        QVERIFY(Ip({"address", "add", "203.0.113.5/28", "dev", kAdapterLink}));
        QVERIFY(Ip({"-6", "address", "add", "2001:db8::10/64", "dev", kAdapterLink, "nodad"}));
        QVERIFY(Ip({"route", "add", "default", "via", "192.0.2.1", "dev", kAdapterLink, "metric", "100"}));
        QVERIFY(Ip({"-6", "route", "add", "default", "via", "2001:db8::1", "dev", kAdapterLink}));
    }

    // The sheet, joined to the demo world's network.
    bool settle()
    {
        fixture->MakeSheet();
        return fixture->Settle();
    }
    Status& statusPage() { return fixture->sheet().m_statusPage; }

    // What the page shows, read as a person reads it: with the window shown (the sheet hides itself to the
    // tray at its first tick, and a hidden page takes its values as it is shown).
    QStringList shown(const Status& page) const
    {
        fixture->sheet().ShowWindow(true);
        QStringList texts;
        for (int id : kFields)
            texts << page.itemText(id);
        return texts;
    }

    QTemporaryDir resolverFolder;
    std::unique_ptr<testing_support::SheetFixture> fixture;
};

int main(int argc, char** argv)
{
    // A user namespace, where one is needed, can only be entered while the process has one thread.
    g_noPrivateNetwork = QString::fromStdString(testing_support::EnterPrivateNetwork(true));
    QApplication app(argc, argv);
    ConnectionAddressesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "connection_addresses_test.moc"
