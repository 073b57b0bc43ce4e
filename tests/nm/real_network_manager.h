#pragma once
// Debian's own NetworkManager for a test: `NetworkManager --no-daemon` in mount, network and host name
// namespaces of its own (a tmpfs on /run, a fresh read-only sysfs that shows only the namespace's loopback,
// /var/lib/NetworkManager bound to a temporary folder), on a private system bus, with the configuration of
// tests/nm/real_network_manager.conf keeping its connections in the test's folder. Nothing of the machine's
// own network, buses or NetworkManager is touched. It has no Wi-Fi device: what needs one is the stand-in's.

#include "tests/nm/nm_stand_in.h"
#include "tests/nm/private_system_bus.h"
#include "tests/support/sim_process.h"

#include <QDBusMessage>
#include <QString>
#include <QVariantList>

#include <memory>
#include <string>

namespace testing_support {

class RealNetworkManager final
{
public:
    // Starts the bus and the daemon and waits until the daemon's Startup is false.
    RealNetworkManager();
    // Stops the daemon with SIGTERM, then the bus.
    ~RealNetworkManager();
    RealNetworkManager(const RealNetworkManager&) = delete;
    RealNetworkManager& operator=(const RealNetworkManager&) = delete;

    bool ok() const { return m_ok; }
    // Why the daemon cannot run on this machine at all (no namespaces can be made); empty when it can.
    const std::string& unavailable() const { return m_unavailable; }
    // What the bus and the daemon printed, for a daemon that did not start.
    std::string diagnostics() const;
    const std::string& folder() const { return m_bus.folder(); }
    const std::string& busAddress() const { return m_bus.address(); }

    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args = {}, int timeoutMs = 10000) const;
    // Settings.AddConnection: the new connection's path, or the error's name and message.
    bool addConnection(const NmSettings& settings, QString* pathOrError) const;
    // Settings.Connection.Update: empty, or the error's name and message.
    QString update(const QString& connection, const NmSettings& settings) const;
    NmSettings settings(const QString& connection) const;
    void deleteConnection(const QString& connection) const;

private:
    PrivateSystemBus m_bus{"k9172nm-real"};
    std::unique_ptr<ChildProcess> m_daemon;
    std::string m_unavailable;
    bool m_ok = false;
};

} // namespace testing_support
