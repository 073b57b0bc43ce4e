#pragma once
// k9172nm's NetworkManager client: the D-Bus side of the snapshot of NetworkManager's state (the manager, the
// chosen Wi-Fi device, its access points, its active connection and the saved connections' descriptions).
// It follows NetworkManager's signals, hands what they say to the snapshot's updater (snapshot_update.h) and
// fetches what the updater still needs. Every call is asynchronous: nothing here ever waits for
// NetworkManager.

#include "nm/mapping/connection_settings.h"
#include "nm/mapping/nm_values.h"
#include "nm/snapshot_update.h"

#include <QDBusConnection>
#include <QDBusError>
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
    // The device's state: once when it is chosen, then on each StateChanged.
    void deviceStateChanged(uint state, uint reason);

private slots:
    void onSignalSlot(const QDBusMessage& message);

private:
    using ErrorHandler = std::function<void(const QDBusError&)>;
    // A call whose reply is of the type Reply (a QDBusPendingReply); a reply of another type is an error.
    // Replies from before NetworkManager last left are dropped.
    template <typename Reply, typename OnReply>
    void call(const QDBusMessage& message, OnReply onReply, const ErrorHandler& onError);
    template <typename OnReply> void getAll(const QString& path, QLatin1String interface, OnReply onReply);
    // What a failed call is: a real failure (told on standard error and kept as the last error), or one
    // only told (a refused scan).
    ErrorHandler realFailure(const QString& what);
    ErrorHandler toldFailure(const QString& what);
    void noteError(const QString& what, const QDBusError& error, bool real);

    void onSignal(const QDBusMessage& message);
    void follow(const Fetches& fetches);
    void networkManagerAppeared();
    void networkManagerLeft();
    void listDevices();
    void chooseDevice(const QStringList& devices);
    void adoptDevice(const QString& path, const QVariantMap& deviceProperties);
    void dropDevice();
    void fetchPermissions();
    void fetchConnection(const QString& path);
    void setDeviceReady(bool ready);
    void finishFirstLook(bool device);

    QDBusConnection m_bus;
    QString m_interfaceName;
    NmSnapshot m_snapshot;
    bool m_deviceReady = false;
    bool m_announced = false; // the presence last told through devicePresenceChanged
    bool m_firstLookDone = false;
    bool m_choosing = false;
    quint64 m_generation = 0;
    QString m_lastError;
};

} // namespace nm
