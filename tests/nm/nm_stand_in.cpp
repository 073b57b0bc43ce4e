/*
 * Runs a python3-dbusmock process on a private bus and wraps the D-Bus calls a test makes to steer
 * and question it. The constructor starts the mock only once the bus is up, and every request goes
 * through call(), which fixes the service name. Control requests go to the mock's main object,
 * while logged calls are asked of the object that received them. Replies come back in Qt's D-Bus
 * wrappers, which the helpers at the top take off. Query methods return an empty value when a call
 * fails, so a caller can't tell that from an empty answer.
 */
#include "tests/nm/nm_stand_in.h"

#include "tests/support/temp_runtime.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <csignal>
#include <utility>

namespace testing_support {
namespace {

const QString kMockIface = QStringLiteral("org.freedesktop.DBus.Mock");

QVariant Unwrapped(const QVariant& value)
{
    // Takes off one layer only: a QDBusVariant holding true becomes a plain true, and a value
    // without the wrapper passes through unchanged.
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

NmSettings SettingsFrom(const QVariant& value)
{
    qDBusRegisterMetaType<NmSettings>();
    const QVariant inner = Unwrapped(value);
    // A nested map usually arrives as an undecoded QDBusArgument and has to be cast. A value that
    // already holds NmSettings is taken directly, and any other type gives an empty map.
    if (inner.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<NmSettings>(inner.value<QDBusArgument>());
    return inner.value<NmSettings>();
}

QByteArray BytesFrom(const QVariant& value)
{
    const QVariant inner = Unwrapped(value);
    // Qt may already have decoded the bytes to a QByteArray, so both forms are accepted.
    if (inner.userType() == qMetaTypeId<QDBusArgument>())
        return qdbus_cast<QByteArray>(inner.value<QDBusArgument>());
    return inner.toByteArray();
}

NmStandIn::NmStandIn(std::string parameters) : m_parameters(std::move(parameters))
{
    // Set here and nowhere else: after a later startMock() the caller must look at that call's own
    // result, since ok() still tells about the first start.
    m_ok = m_bus.ok() && startMock();
}

NmStandIn::~NmStandIn()
{
    stopMock();
}

bool NmStandIn::startMock()
{
    // A mock still running would hold the service name, so it goes first; this also makes
    // startMock() usable as a restart.
    stopMock();
    std::vector<std::string> argv{
        "/usr/bin/python3",        "-m", "dbusmock", "--system", "-t", K9172_NM_WORLD, "-l",
        folder() + "/nm-calls.log"};
    if (!m_parameters.empty()) {
        argv.push_back("-p");
        argv.push_back(m_parameters);
    }
    m_mock = std::make_unique<ChildProcess>(argv, folder() + "/nm-mock.out");
    // The template builds its whole world before the mock answers its first call.
    return WaitUntil(
        [&] {
            // A process that has exited can't answer any more, so the blocking call with its one
            // second timeout is skipped.
            if (!m_mock->running())
                return false;
            const QDBusMessage reply =
                call(nm::kManager, nm::kManagerIface, QStringLiteral("GetDevices"), {}, 1000);
            return reply.type() == QDBusMessage::ReplyMessage;
        },
        30000);
}

void NmStandIn::stopMock()
{
    if (!m_mock)
        return;
    // A paused process does not act on SIGTERM until it is continued. Without SIGCONT, stopping
    // after pauseMock() would run through the five seconds and end in SIGKILL.
    m_mock->signal(SIGCONT);
    m_mock->signal(SIGTERM);
    if (m_mock->wait(5000) < 0) {
        m_mock->signal(SIGKILL);
        m_mock->wait(5000);
    }
    m_mock.reset();
}

void NmStandIn::killMock()
{
    if (!m_mock)
        return;
    // SIGKILL also ends a paused process, so no SIGCONT is needed, and the mock gets no chance to
    // clean up as it does in stopMock().
    m_mock->signal(SIGKILL);
    m_mock->wait(5000);
    m_mock.reset();
}

void NmStandIn::pauseMock()
{
    if (m_mock)
        m_mock->signal(SIGSTOP);
}

void NmStandIn::resumeMock()
{
    if (m_mock)
        m_mock->signal(SIGCONT);
}

QDBusMessage NmStandIn::call(const QString& path, const QString& interface, const QString& method,
                             const QVariantList& args, int timeoutMs)
{
    return m_bus.call(nm::kService, path, interface, method, args, timeoutMs);
}

QDBusMessage NmStandIn::control(const QString& method, const QVariantList& args)
{
    return call(nm::kMain, kMockIface, method, args);
}

bool NmStandIn::setProperty(const QString& path, const QString& interface, const QString& name,
                            const QVariant& value)
{
    // The extra QDBusVariant makes the value travel as a D-Bus variant: true is sent as a variant
    // holding a boolean, not as a bare boolean.
    return control(QStringLiteral("SetProperty"),
                   {path, interface, name, QVariant::fromValue(QDBusVariant(value))})
               .type() == QDBusMessage::ReplyMessage;
}

QVariant NmStandIn::property(const QString& path, const QString& interface, const QString& name)
{
    const QDBusMessage reply = call(path, nm::kPropertiesIface, QStringLiteral("Get"), {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return Unwrapped(reply.arguments().at(0));
}

bool NmStandIn::setDeviceState(uint state, uint reason)
{
    return control(QStringLiteral("SetDeviceState"), {nm::kDevice, state, reason}).type() ==
           QDBusMessage::ReplyMessage;
}

std::vector<QVariantList> NmStandIn::calls(const QString& path, const QString& method)
{
    std::vector<QVariantList> result;
    const QDBusMessage reply = call(path, kMockIface, QStringLiteral("GetMethodCalls"), {method});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return result;
    const QDBusArgument log = reply.arguments().at(0).value<QDBusArgument>();
    log.beginArray();
    while (!log.atEnd()) {
        quint64 time = 0;
        QVariantList args;
        log.beginStructure();
        // The cursor only moves forward, so the time has to be read to reach the arguments,
        // although it is then dropped.
        log >> time >> args;
        log.endStructure();
        // Containers inside the arguments may stay undecoded here; SettingsFrom() and BytesFrom()
        // finish them.
        for (QVariant& arg : args)
            arg = Unwrapped(arg);
        result.push_back(args);
    }
    log.endArray();
    return result;
}

void NmStandIn::clearCalls(const QString& path)
{
    call(path, kMockIface, QStringLiteral("ClearCalls"));
}

NmSettings NmStandIn::savedSettings(const QString& connectionPath)
{
    // The mock keeps what it was given, secrets included; GetSettings would strip only its own "secrets" key.
    const QDBusMessage reply = call(connectionPath, nm::kConnectionIface, QStringLiteral("GetSettings"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return SettingsFrom(reply.arguments().at(0));
}

QStringList NmStandIn::savedConnections()
{
    QStringList paths;
    const QDBusMessage reply = call(nm::kSettings, QStringLiteral("org.freedesktop.NetworkManager.Settings"),
                                    QStringLiteral("ListConnections"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return paths;
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    // The object paths are read one by one from the undecoded array and turned into plain strings.
    list.beginArray();
    while (!list.atEnd()) {
        QDBusObjectPath path;
        list >> path;
        paths << path.path();
    }
    list.endArray();
    return paths;
}

std::string NmStandIn::diagnostics() const
{
    return "dbus-daemon: " + m_bus.log() + "\nmock: " + ReadFile(folder() + "/nm-mock.out");
}

std::string NmStandIn::logText() const
{
    return ReadFile(folder() + "/nm-calls.log");
}

} // namespace testing_support
