/*
 * Runs the installed NetworkManager on a private bus inside mount, network and host name
 * namespaces, and wraps the settings calls the tests need. The constructor first tries whether
 * such namespaces can be made, then writes the configuration, starts the daemon through a small
 * shell script and waits until its startup is over. Requests then go through call(), which fixes
 * the service name. Two outcomes are kept apart: a text in unavailable() means the machine can't
 * run it, while ok() being false without that text means the start failed.
 */
#include "tests/nm/real_network_manager.h"

#include "tests/support/temp_runtime.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <csignal>
#include <filesystem>

namespace testing_support {
namespace {

const QString kSettingsIface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
// The daemon's own state folder, covered in its namespace by one of the test's.
constexpr const char* kStateFolder = "/var/lib/NetworkManager";

std::string Filled(std::string text, const std::string& placeholder, const std::string& value)
{
    // The search begins anew after each replacement, so the value must not contain the
    // placeholder.
    for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder))
        text.replace(at, placeholder.size(), value);
    return text;
}

QString ErrorText(const QDBusMessage& reply)
{
    return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
}

} // namespace

RealNetworkManager::RealNetworkManager()
{
    if (!m_bus.ok())
        return;
    // The daemon runs only inside namespaces of its own; where none can be made (no root, a container that
    // forbids them) it cannot run without touching the machine's network, so it does not run.
    const CommandResult probe = RunCommand({"/usr/bin/unshare", "-m", "-n", "-u", "/bin/true"});
    if (probe.exitCode != 0) {
        m_unavailable = "no mount and network namespaces can be made here (unshare -m -n -u: " + probe.err +
                        "); NetworkManager runs only in namespaces of its own";
        return;
    }
    const std::string state = folder() + "/state";
    const std::string connections = folder() + "/connections";
    const std::string configDir = folder() + "/conf.d";
    // These have to exist before the script runs: the bind mount needs its source folder, and the
    // daemon is pointed at the other two.
    for (const std::string& made : {state, connections, configDir})
        std::filesystem::create_directory(made);
    const std::string config = folder() + "/NetworkManager.conf";
    WriteFile(config, Filled(ReadFile(K9172_NM_REAL_CONFIG), "@CONNECTIONS@", connections));
    // Inside the namespaces: /run and /sys of their own, the state folder the test's, loopback up.
    const std::string script = "set -e\n"
                               "PATH=/usr/sbin:/usr/bin:/sbin:/bin\n"
                               "mount -t tmpfs tmpfs /run\n"
                               "mount -t sysfs -o ro sysfs /sys\n"
                               "mount --bind \"$1\" \"$2\"\n"
                               "ip link set lo up\n"
                               "exec NetworkManager --no-daemon --config=\"$3\" --config-dir=\"$4\" "
                               "--system-config-dir=\"$4\"\n";
    m_daemon = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/unshare", "-m", "-n", "-u", "--propagation", "private", "/bin/sh",
                                 "-c", script, "sh", state, kStateFolder, config, configDir},
        folder() + "/NetworkManager.log");
    m_ok = WaitUntil(
        [&] {
            if (!m_daemon->running())
                return false;
            const QDBusMessage reply = call(nm::kManager, nm::kPropertiesIface, QStringLiteral("Get"),
                                            {nm::kManagerIface, QStringLiteral("Startup")}, 1000);
            // An answer alone is not enough: the daemon is on the bus while Startup is still true,
            // so the wait goes on until it reads false.
            return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                   !reply.arguments().at(0).value<QDBusVariant>().variant().toBool();
        },
        20000);
}

RealNetworkManager::~RealNetworkManager()
{
    if (!m_daemon)
        return;
    // The daemon is stopped here, while m_bus is still alive, because members are destroyed only
    // after this body. It gets ten seconds to end by itself before SIGKILL.
    m_daemon->signal(SIGTERM);
    if (m_daemon->wait(10000) < 0) {
        m_daemon->signal(SIGKILL);
        m_daemon->wait(5000);
    }
}

std::string RealNetworkManager::diagnostics() const
{
    return "dbus-daemon: " + m_bus.log() + "\nNetworkManager: " + ReadFile(folder() + "/NetworkManager.log");
}

QDBusMessage RealNetworkManager::call(const QString& path, const QString& interface, const QString& method,
                                      const QVariantList& args, int timeoutMs) const
{
    return m_bus.call(nm::kService, path, interface, method, args, timeoutMs);
}

bool RealNetworkManager::addConnection(const NmSettings& settings, QString* pathOrError) const
{
    // Qt can send a custom map type only after it is registered; doing it again on later calls is
    // harmless. The pointer pathOrError must not be null, as it is written on success and on
    // failure.
    qDBusRegisterMetaType<NmSettings>();
    const QDBusMessage reply =
        call(nm::kSettings, kSettingsIface, QStringLiteral("AddConnection"), {QVariant::fromValue(settings)});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *pathOrError = ErrorText(reply);
        return false;
    }
    *pathOrError = reply.arguments().at(0).value<QDBusObjectPath>().path();
    return true;
}

QString RealNetworkManager::update(const QString& connection, const NmSettings& settings) const
{
    qDBusRegisterMetaType<NmSettings>();
    const QDBusMessage reply =
        call(connection, nm::kConnectionIface, QStringLiteral("Update"), {QVariant::fromValue(settings)});
    // An empty string means success; a failure gives the error name and message joined by a colon.
    return reply.type() == QDBusMessage::ReplyMessage ? QString() : ErrorText(reply);
}

NmSettings RealNetworkManager::settings(const QString& connection) const
{
    const QDBusMessage reply = call(connection, nm::kConnectionIface, QStringLiteral("GetSettings"));
    // A failed call gives an empty map. NetworkManager leaves secrets out of this reply, so their
    // absence here does not mean that they were not saved.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return SettingsFrom(reply.arguments().at(0));
}

void RealNetworkManager::deleteConnection(const QString& connection) const
{
    // The reply is dropped, so a caller who needs to know whether the connection is gone has to
    // ask for it afterwards.
    call(connection, nm::kConnectionIface, QStringLiteral("Delete"));
}

} // namespace testing_support
