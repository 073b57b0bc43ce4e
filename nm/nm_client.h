#pragma once
// k9172nm's NetworkManager client: keeps a snapshot of NetworkManager's state (the manager, the chosen Wi-Fi
// device, its access points, its active connection and the saved connections' descriptions) current from
// NetworkManager's signals. Every call is asynchronous: nothing here ever waits for NetworkManager.

#include "nm/mapping/connection_settings.h"
#include "nm/mapping/nm_values.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>

namespace nm {

class NmClient final : public QObject
{
    Q_OBJECT

public:
    // interfaceName empty: the first Wi-Fi device NetworkManager manages.
    NmClient(const QDBusConnection& bus, const QString& interfaceName, QObject* parent = nullptr);

    void start();
    const NmSnapshot& snapshot() const { return m_snapshot; }
    // NetworkManager is there and the Wi-Fi device is known.
    bool devicePresent() const
    {
        return m_snapshot.present && m_snapshot.device.has_value() && m_deviceReady;
    }
    const QString& lastError() const { return m_lastError; }

    void requestScan();
    void setWirelessEnabled(bool on);
    // Starts what the plan asks for; done(true) once NetworkManager has taken it.
    void apply(const ApplyPlan& plan, const std::function<void(bool)>& done);

signals:
    void devicePresenceChanged(bool present);
    // NetworkManager answered the first time: whether it is there, and whether it has a Wi-Fi device to use.
    void firstLook(bool networkManager, bool device);
    void deviceStateChanged(uint state, uint reason);

private slots:
    void onSignalSlot(const QDBusMessage& message);

private:
    using Handler = std::function<void(const QDBusMessage&)>;
    // What a failed call is: a real failure (told on standard error and kept as the last error), one only
    // told (a refused scan), or one expected (another user's private connection).
    enum class Failure { Real, Told, Expected };
    void call(const QString& path, const QString& interface, const QString& method, const QVariantList& args,
              const Handler& onReply, const std::function<void()>& onError = {},
              Failure failure = Failure::Real);
    void getAll(const QString& path, const QString& interface,
                const std::function<void(const QVariantMap&)>& onReply);
    void noteError(const QString& what, const QDBusMessage& reply, Failure failure);

    void onSignal(const QDBusMessage& message);
    void onPropertiesChanged(const QString& path, const QString& interface, const QVariantMap& changed);
    void networkManagerAppeared();
    void networkManagerLeft();
    void chooseDevice(const QStringList& devices);
    void adoptDevice(const QString& path, const QVariantMap& deviceProperties);
    void dropDevice();
    void fetchAccessPoint(const QString& path);
    void fetchPermissions();
    void fetchConnection(const QString& path);
    void setDeviceReady(bool ready);
    void finishFirstLook(bool device);

    void readManager(const QVariantMap& properties);
    void readDevice(const QVariantMap& properties);
    void readWireless(const QVariantMap& properties);
    void readActive(const QVariantMap& properties);
    static void ReadAccessPoint(AccessPoint& ap, const QVariantMap& properties);

    QDBusConnection m_bus;
    QString m_interfaceName;
    NmSnapshot m_snapshot;
    bool m_deviceReady = false;
    bool m_announced = false; // the presence last told through devicePresenceChanged
    bool m_firstLookDone = false;
    bool m_choosing = false;
    // Replies from before NetworkManager last left are dropped: they describe objects that are gone.
    quint64 m_generation = 0;
    QString m_lastError;
};

} // namespace nm
