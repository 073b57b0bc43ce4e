/*
 * Starts a dbus-daemon in a temporary folder and gives the test a named Qt connection to it. The
 * constructor writes the configuration, publishes the address in the environment, starts the
 * daemon, waits for its socket and only then connects. Later calls find the connection again by
 * its name. The destructor goes the other way: connection, daemon, environment variable, folder.
 */
#include "tests/nm/private_system_bus.h"

#include "tests/support/temp_runtime.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {
namespace {

// The bus's configuration (tests/nm/private_system_bus.conf) for its socket.
std::string BusConfig(const std::string& socket)
{
    std::string config = ReadFile(K9172_NM_BUS_CONFIG);
    const std::string placeholder = "@SOCKET@";
    // Each search starts from the beginning again, so the socket path must not contain the
    // placeholder itself, or the loop would not end.
    for (size_t at = config.find(placeholder); at != std::string::npos; at = config.find(placeholder))
        config.replace(at, placeholder.size(), socket);
    return config;
}

} // namespace

PrivateSystemBus::PrivateSystemBus(const std::string& prefix)
{
    static std::atomic<int> instances{0};
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in the string itself, so pattern holds the real folder
    // name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_folder = pattern;
    const std::string socket = m_folder + "/system_bus_socket";
    WriteFile(m_folder + "/system.conf", BusConfig(socket));
    m_address = "unix:path=" + socket;
    // Qt keeps connections by name for the whole process, so each needs its own. The counter is
    // shared by all prefixes: a first bus with prefix "a" is "a-1", a second with prefix "b" is
    // "b-2".
    m_connectionName = prefix + "-" + std::to_string(++instances);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.c_str(), 1);

    m_daemon = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/bin/dbus-daemon", "--config-file=" + m_folder + "/system.conf",
                                 "--nofork"},
        m_folder + "/dbus-daemon.log");
    // Connecting before the socket exists would fail. On a timeout m_ok stays false and the log
    // can still be read.
    if (!WaitUntil([&] { return std::filesystem::exists(socket); }, 20000))
        return;
    QDBusConnection::connectToBus(QString::fromStdString(m_address),
                                  QString::fromStdString(m_connectionName));
    m_ok = WaitUntil([&] { return connection().isConnected(); }, 5000);
}

PrivateSystemBus::~PrivateSystemBus()
{
    QDBusConnection::disconnectFromBus(QString::fromStdString(m_connectionName));
    m_daemon.reset();
    unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    // With an error code remove_all reports a failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string PrivateSystemBus::log() const
{
    return ReadFile(m_folder + "/dbus-daemon.log");
}

QDBusConnection PrivateSystemBus::connection() const
{
    return QDBusConnection(QString::fromStdString(m_connectionName));
}

QDBusMessage PrivateSystemBus::call(const QString& service, const QString& path, const QString& interface,
                                    const QString& method, const QVariantList& args, int timeoutMs) const
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(args);
    return connection().call(message, QDBus::Block, timeoutMs);
}

} // namespace testing_support
