// The desktop notifier against python3-dbusmock's notification daemon, on a session bus of the test's own
// that it starts and stops: the Notify call reaches the service, the next notice takes the place of the
// last, and without a service, or with one that does not answer, the notice becomes the icon's balloon.

#include "gui/desktop_notifier.h"
#include "tests/support/sim_process.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdlib>
#include <memory>

using testing_support::ChildProcess;

namespace {

// The bus, started before the application so that nothing of Qt ever reaches the machine's own.
struct PrivateBus
{
    QTemporaryDir dir;
    std::unique_ptr<ChildProcess> daemon;
    bool ready = false;

    PrivateBus()
    {
        const QString socket = dir.filePath(QStringLiteral("bus"));
        const std::string address = "unix:path=" + socket.toStdString();
        daemon = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address});
        ready = testing_support::WaitUntil([&] { return QFile::exists(socket); });
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
};

PrivateBus* g_bus = nullptr;

bool ServiceRunning()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.Notifications"));
}

} // namespace

class DesktopNotifierTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(g_bus && g_bus->ready);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        gui::SetNoticeHook({});
    }

    void init() { balloons.clear(); }

    void cleanup() { stopService(); }

    void theNotifyCallReachesTheService()
    {
        startService();
        gui::DesktopNotifier notifier(balloon());
        notifier.show({QStringLiteral("Connected to Orchard"), QStringLiteral("The wireless adapter joined."),
                       QStringLiteral("network.connected")});
        QTRY_VERIFY(logged().contains(QStringLiteral("Connected to Orchard")));
        const QString first = logged();
        QVERIFY2(first.contains(QStringLiteral("Notify \"k9172ui\" 0 \"k9172ui\" \"Connected to Orchard\" "
                                               "\"The wireless adapter joined.\"")),
                 qPrintable(first));
        QVERIFY(first.contains(QStringLiteral("network.connected")));
        // The service gave the notice id 1; the next notice replaces it.
        QTRY_COMPARE(notifier.lastId(), 1u);
        notifier.show({QStringLiteral("Disconnected from Orchard"), QStringLiteral("Lost."),
                       QStringLiteral("network.disconnected")});
        QTRY_VERIFY(logged().contains(QStringLiteral("Disconnected from Orchard")));
        QVERIFY2(logged().contains(
                     QStringLiteral("Notify \"k9172ui\" 1 \"k9172ui\" \"Disconnected from Orchard\"")),
                 qPrintable(logged()));
        QCOMPARE(balloons, QStringList());
    }

    void withoutAServiceTheBalloonShows()
    {
        QVERIFY(!ServiceRunning());
        gui::DesktopNotifier notifier(balloon());
        notifier.show({QStringLiteral("Device Removed"), QStringLiteral("The wireless adapter was removed."),
                       QStringLiteral("device.removed")});
        QTRY_COMPARE(balloons, QStringList{"Device Removed|The wireless adapter was removed."});
    }

    // A service that has stopped answering holds nothing up: the notice becomes a balloon once the call
    // has timed out, and only once.
    void aServiceThatDoesNotAnswerGivesWayToTheBalloon()
    {
        startService();
        ::kill(service->pid(), SIGSTOP);
        gui::DesktopNotifier notifier(balloon());
        notifier.show({QStringLiteral("WEP key error on Millhouse"), QStringLiteral("Refused."),
                       QStringLiteral("network.error")});
        QCOMPARE(balloons, QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(balloons, QStringList{"WEP key error on Millhouse|Refused."}, 15000);
    }

private:
    void startService()
    {
        log = std::make_unique<QTemporaryDir>();
        service = std::make_unique<ChildProcess>(std::vector<std::string>{
            "/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon", "--logfile",
            log->filePath(QStringLiteral("calls.log")).toStdString()});
        QTRY_VERIFY_WITH_TIMEOUT(ServiceRunning(), 20000);
    }

    void stopService()
    {
        service.reset();
        QTRY_VERIFY(!ServiceRunning());
    }

    QString logged() const
    {
        QFile file(log->filePath(QStringLiteral("calls.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    gui::DesktopNotifier::Balloon balloon()
    {
        return [this](const QString& title, const QString& text) {
            balloons << title + QLatin1Char('|') + text;
        };
    }

    std::unique_ptr<QTemporaryDir> log;
    std::unique_ptr<ChildProcess> service;
    QStringList balloons;
};

int main(int argc, char** argv)
{
    PrivateBus bus;
    g_bus = &bus;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("k9172ui"));
    DesktopNotifierTest test;
    const int failures = QTest::qExec(&test, argc, argv);
    QDBusConnection::disconnectFromBus(QDBusConnection::sessionBus().name());
    return failures;
}

#include "desktop_notifier_test.moc"
