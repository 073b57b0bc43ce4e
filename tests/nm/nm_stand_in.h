#pragma once
// A NetworkManager stand-in for one test: a private system bus (its own dbus-daemon and address) with
// python3-dbusmock's NetworkManager template and the world of tests/nm/nm_world.py on it. While the object
// lives DBUS_SYSTEM_BUS_ADDRESS points at that bus, never at the machine's own. The mock can be paused
// (SIGSTOP), killed and started again; what NetworkManager was asked is read from the mock's call log.

#include "tests/nm/private_system_bus.h"
#include "tests/support/sim_process.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// NetworkManager's settings of one connection: setting name -> property -> value.
using NmSettings = QMap<QString, QVariantMap>;

namespace nm {
inline const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString kMain = QStringLiteral("/org/freedesktop");
inline const QString kManager = QStringLiteral("/org/freedesktop/NetworkManager");
inline const QString kSettings = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
inline const QString kDevice = QStringLiteral("/org/freedesktop/NetworkManager/Devices/wlan0");
inline const QString kManagerIface = QStringLiteral("org.freedesktop.NetworkManager");
inline const QString kDeviceIface = QStringLiteral("org.freedesktop.NetworkManager.Device");
inline const QString kWirelessIface = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
inline const QString kApIface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
inline const QString kConnectionIface = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
inline const QString kPropertiesIface = QStringLiteral("org.freedesktop.DBus.Properties");
inline QString AccessPoint(const QString& name)
{
    return QStringLiteral("/org/freedesktop/NetworkManager/AccessPoint/") + name;
}
// The pre-shared key of the world's saved WPA connection ("Harbour"): it must never leave NetworkManager.
inline constexpr const char* kHarbourPsk = "harbour-pre-shared-secret";
// NMDeviceState values the tests set.
enum DeviceState : uint {
    kUnavailable = 20,
    kDisconnected = 30,
    kPrepare = 40,
    kConfig = 50,
    kNeedAuth = 60,
    kIpConfig = 70,
    kIpCheck = 80,
    kActivated = 100,
    kFailed = 120,
};
} // namespace nm

class NmStandIn final
{
public:
    // Starts the private bus and the mock with its world; ok() tells whether both answer. The parameters
    // (JSON) change the world: {"wifi": false} has no Wi-Fi device, {"active": false} no active connection.
    explicit NmStandIn(std::string parameters = {});
    ~NmStandIn();
    NmStandIn(const NmStandIn&) = delete;
    NmStandIn& operator=(const NmStandIn&) = delete;

    bool ok() const { return m_ok; }
    // What the bus and the mock printed, for a test that failed to start them.
    std::string diagnostics() const;
    const std::string& busAddress() const { return m_bus.address(); }
    const std::string& folder() const { return m_bus.folder(); }

    // The mock's process: started again with a fresh world, stopped, killed, paused and resumed.
    bool startMock();
    void stopMock();
    void killMock();
    void pauseMock();
    void resumeMock();

    // A call on the private bus; the reply (or the error) as it came.
    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& args = {}, int timeoutMs = 10000);
    // One of the mock's control methods on /org/freedesktop (the template's and nm_world.py's).
    QDBusMessage control(const QString& method, const QVariantList& args = {});
    // Sets a property as NetworkManager would change it, with its PropertiesChanged signal.
    bool setProperty(const QString& path, const QString& interface, const QString& name,
                     const QVariant& value);
    QVariant property(const QString& path, const QString& interface, const QString& name);
    // Device State and StateReason changed, with StateChanged.
    bool setDeviceState(uint state, uint reason = 0);
    // The arguments of every logged call of that method on that object, oldest first.
    std::vector<QVariantList> calls(const QString& path, const QString& method);
    void clearCalls(const QString& path);
    // The settings NetworkManager holds for a saved connection (its secrets included, as the mock keeps
    // them).
    NmSettings savedSettings(const QString& connectionPath);
    // Paths of the saved connections.
    QStringList savedConnections();
    // Everything the mock wrote to its log file (every call and signal, with their arguments).
    std::string logText() const;

private:
    PrivateSystemBus m_bus{"k9172nm-bus"};
    std::string m_parameters;
    std::unique_ptr<ChildProcess> m_mock;
    bool m_ok = false;
};

// NetworkManager's settings from a value the call log or a reply carried.
NmSettings SettingsFrom(const QVariant& value);
// An SSID's bytes as NetworkManager carries them (an 'ay' value).
QByteArray BytesFrom(const QVariant& value);

} // namespace testing_support
