#pragma once
// A system bus of one test's own: a dbus-daemon on a socket in a fresh temporary folder, configured from
// tests/nm/private_system_bus.conf, and a Qt D-Bus connection of the test to it. While the object lives
// DBUS_SYSTEM_BUS_ADDRESS points at that bus, never at the machine's own.

#include "tests/support/sim_process.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>

#include <memory>
#include <string>

namespace testing_support {

class PrivateSystemBus final
{
public:
    // Starts the bus; ok() tells whether it answers. The folder's name starts with prefix.
    explicit PrivateSystemBus(const std::string& prefix);
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    bool ok() const { return m_ok; }
    const std::string& address() const { return m_address; }
    // The temporary folder of the bus: the test may keep its own files there; removed at the end.
    const std::string& folder() const { return m_folder; }
    std::string log() const;
    QDBusConnection connection() const;
    // A blocking call to a service on the bus; the reply (or the error) as it came.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
                      const QString& method, const QVariantList& args = {}, int timeoutMs = 10000) const;

private:
    std::string m_folder;
    std::string m_address;
    std::string m_connectionName;
    std::unique_ptr<ChildProcess> m_daemon;
    bool m_ok = false;
};

} // namespace testing_support
