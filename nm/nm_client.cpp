/*
 * Keeps a snapshot of NetworkManager's state up to date over D-Bus and sends it scans, radio
 * switches and connection changes, all as asynchronous calls. start subscribes to the signals and
 * then asks whether NetworkManager runs; networkManagerAppeared reads the manager, the permissions
 * and the saved connections, and listDevices, chooseDevice and adoptDevice settle in turn on one
 * Wi-Fi device. Later signals pass through onSignal into m_snapshot, and follow reads the objects
 * that such an update names. Each arrival or departure of NetworkManager raises m_generation, by
 * which call recognises replies to older questions and drops them.
 */
#include "nm/nm_client.h"

#include "nm/dbus_names.h"
#include "nm/dbus_values.h"
#include "nm/logging.h"
#include "nm/mapping/setting_names.h"
#include "nm/mapping/value_mapping.h"
#include "nm/settings_marshalling.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QUuid>

#include <memory>
#include <optional>
#include <time.h>

namespace nm {
namespace {

namespace method = dbus::method;
namespace sig = dbus::sig;

// An asynchronous call that NetworkManager leaves unanswered counts as failed after this long.
constexpr int kCallTimeoutMs = 25000;

QDBusMessage Method(const QString& path, QLatin1String interface, QLatin1String name,
                    const QVariantList& args = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(dbus::kService, path, interface, name);
    message.setArguments(args);
    return message;
}

// The method's full name, as it begins the log line of a failed call.
QString What(QLatin1String interface, QLatin1String name)
{
    return interface + QLatin1Char('.') + name;
}

// The UUID is added after the conversion, into the connection section, since the settings from the
// plan do not get it until they are sent.
ConnectionMap DBusSettings(const ConnectionSettings& settings, const std::string& uuid)
{
    ConnectionMap map = ToDBus(settings);
    map[QString::fromLatin1(setting::kConnection)].insert(QString::fromLatin1(key::kUuid),
                                                          QString::fromStdString(uuid));
    return map;
}

// CLOCK_BOOTTIME in milliseconds, the clock of the device's LastScan.
int64_t BootTimeMs()
{
    // This clock also counts the time spent suspended. With one that stops in suspend, the
    // difference to LastScan would come out wrong after a resume.
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

NmClient::NmClient(const QDBusConnection& bus, const QString& interfaceName, QObject* parent)
    : QObject(parent), m_bus(bus), m_interfaceName(interfaceName)
{
    // QtDBus can send or read these map types only once they are registered, so this has to come
    // before the first call that uses them. The bus itself is left alone until start.
    qDBusRegisterMetaType<ConnectionMap>();
    qDBusRegisterMetaType<QMap<QString, QString>>();
}

// Sends the message and later runs exactly one of the two handlers, or neither when NetworkManager
// has come or gone in between. The handlers run from the event loop after this function has
// returned, so they must capture what they need by value.
template <typename Reply, typename OnReply>
void NmClient::call(const QDBusMessage& message, OnReply onReply, const ErrorHandler& onError)
{
    // The generation at the time of sending; the lambda compares it with the one at the time of
    // the reply.
    const quint64 generation = m_generation;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, onReply, onError](QDBusPendingCallWatcher* done) {
                // Done before the early returns, so the watcher is freed whichever way the reply
                // goes. It is deleted later rather than now because its own signal is still
                // running.
                done->deleteLater();
                // An old reply describes a NetworkManager that is gone; its object paths may mean
                // something else, or nothing, in the new snapshot.
                if (generation != m_generation)
                    return;
                const Reply reply = *done;
                // A reply whose types do not match Reply is an error here too, so onReply can read
                // the values without checking them.
                if (reply.isError()) {
                    if (onError)
                        onError(reply.error());
                    return;
                }
                onReply(reply);
            });
}

// Reads all properties of one interface. A failure is logged and remembered, but onReply is then
// not called, so nothing that depends on the properties goes on.
template <typename OnReply>
void NmClient::getAll(const QString& path, QLatin1String interface, OnReply onReply)
{
    call<QDBusPendingReply<QVariantMap>>(
        Method(path, dbus::kPropertiesInterface, method::kGetAll, {QString(interface)}),
        [onReply](const QDBusPendingReply<QVariantMap>& reply) { onReply(PlainMap(reply.value())); },
        realFailure(What(dbus::kPropertiesInterface, method::kGetAll)));
}

// For failures that count: besides the warning in the log, the line is kept in m_lastError.
NmClient::ErrorHandler NmClient::realFailure(const QString& what)
{
    return [this, what](const QDBusError& error) { noteError(what, error, true); };
}

// For failures that are merely logged; m_lastError keeps the last real one.
NmClient::ErrorHandler NmClient::toldFailure(const QString& what)
{
    return [this, what](const QDBusError& error) { noteError(what, error, false); };
}

void NmClient::noteError(const QString& what, const QDBusError& error, bool real)
{
    // One line: the first line of NetworkManager's message, which may carry more.
    const QString line = what + QStringLiteral(": ") + error.name() + QStringLiteral(": ") +
                         error.message().section(QLatin1Char('\n'), 0, 0);
    qCWarning(lcK9172nm, "%s", qUtf8Printable(line));
    if (real)
        m_lastError = line;
}

// Subscribes before it asks for anything, so that no change can slip in between the first reading
// and the first signal. Signals that come before NetworkManager is known to be present are ignored
// by onSignal, as the reading that follows covers them.
void NmClient::start()
{
    // PropertiesChanged only of the interfaces whose properties the snapshot reads.
    const std::pair<QString, QLatin1String> propertiesToFollow[] = {
        {dbus::kManagerPath, dbus::kManagerInterface}, {dbus::kSettingsPath, dbus::kSettingsInterface},
        {QString(), dbus::kDeviceInterface},           {QString(), dbus::kWirelessInterface},
        {QString(), dbus::kAccessPointInterface},      {QString(), dbus::kActiveInterface},
    };
    // QtDBus takes its signal receivers by slot name only.
    for (const auto& [path, interface] : propertiesToFollow)
        m_bus.connect(dbus::kService, path, dbus::kPropertiesInterface, sig::kPropertiesChanged,
                      {QString(interface)}, QString(), this, SLOT(onSignalSlot(QDBusMessage)));
    // These tell of changes that the property signals above do not carry in the form needed here:
    // the reason of a state change, and single objects that come and go.
    const std::pair<QLatin1String, QLatin1String> signalsToFollow[] = {
        {dbus::kDeviceInterface, sig::kStateChanged},
        {dbus::kWirelessInterface, sig::kAccessPointAdded},
        {dbus::kWirelessInterface, sig::kAccessPointRemoved},
        {dbus::kManagerInterface, sig::kDeviceAdded},
        {dbus::kManagerInterface, sig::kDeviceRemoved},
        {dbus::kManagerInterface, sig::kCheckPermissions},
        {dbus::kSettingsInterface, sig::kNewConnection},
        {dbus::kSettingsInterface, sig::kConnectionRemoved},
        {dbus::kConnectionInterface, sig::kUpdated},
    };
    // The empty path matches any object, as the paths of devices, access points and connections
    // are not known in advance.
    for (const auto& [interface, name] : signalsToFollow)
        m_bus.connect(dbus::kService, QString(), interface, name, this, SLOT(onSignalSlot(QDBusMessage)));
    auto* watcher =
        new QDBusServiceWatcher(dbus::kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                // A restart can arrive as one change with both owners set. It is then handled as a
                // departure followed by an arrival, in this order, so that the old state is
                // cleared before the new one is read.
                if (!oldOwner.isEmpty())
                    networkManagerLeft();
                if (!newOwner.isEmpty())
                    networkManagerAppeared();
            });
    // The watcher reports only changes, so a NetworkManager that runs already has to be asked for.
    // The question goes to the bus daemon, which answers whether or not NetworkManager is there.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << QString(dbus::kService);
    call<QDBusPendingReply<bool>>(
        ask,
        [this](const QDBusPendingReply<bool>& reply) {
            // If the watcher has reported the arrival before this reply, present is set already
            // and the reading is not started a second time.
            if (!reply.value())
                finishFirstLook(false);
            else if (!m_snapshot.present)
                networkManagerAppeared();
        },
        [this](const QDBusError&) { finishFirstLook(false); });
}

// Gives the string-based SLOT connections a slot to name; the work is in onSignal.
void NmClient::onSignalSlot(const QDBusMessage& message)
{
    onSignal(message);
}

// Sorts a signal by interface and member and changes the snapshot accordingly. Argument counts are
// checked before an argument is read, so a signal with fewer than expected is skipped.
void NmClient::onSignal(const QDBusMessage& message)
{
    if (!m_snapshot.present)
        return;
    const QString path = message.path();
    const QString interface = message.interface();
    const QString member = message.member();
    const QVariantList args = message.arguments();
    // The arguments are the interface, its changed properties and the names of invalidated ones;
    // the last are not used. follow then reads whatever objects the update calls for.
    if (interface == dbus::kPropertiesInterface) {
        if (args.size() >= 2)
            follow(UpdateProperties(m_snapshot, path, args.at(0).toString(), Plain(args.at(1)).toMap()));
        return;
    }
    if (interface == dbus::kDeviceInterface && member == sig::kStateChanged) {
        // new state, old state, reason
        if (args.size() >= 3 &&
            DeviceStateChanged(m_snapshot, path, args.at(0).toUInt(), args.at(2).toUInt()))
            emit deviceStateChanged(m_snapshot.device->state, m_snapshot.device->stateReason);
        return;
    }
    // In the signals handled below the first argument, where there is one, is the path of the
    // object that came or went. Updated and CheckPermissions do without it.
    const QString object = args.isEmpty() ? QString() : Plain(args.at(0)).toString();
    if (interface == dbus::kWirelessInterface) {
        if (member == sig::kAccessPointAdded)
            follow(AccessPointAdded(m_snapshot, path, object));
        else if (member == sig::kAccessPointRemoved)
            AccessPointRemoved(m_snapshot, path, object);
    } else if (interface == dbus::kManagerInterface) {
        if (member == sig::kCheckPermissions) {
            // The list of permissions is read anew, as the signal says that something changed but
            // not what.
            fetchPermissions();
        } else if (member == sig::kDeviceRemoved && m_snapshot.device &&
                   object == QString::fromStdString(m_snapshot.device->path)) {
            // Dropped first, since chooseDevice returns at once while the snapshot has a device.
            // The new listing then lets another Wi-Fi device take its place.
            dropDevice();
            listDevices();
        } else if (member == sig::kDeviceAdded && !m_snapshot.device) {
            // A list of one, so the added device goes through the same choice as at the start and
            // is adopted only if ChooseDevice accepts it.
            chooseDevice({object});
        }
    } else if (interface == dbus::kSettingsInterface) {
        if (member == sig::kNewConnection)
            fetchConnection(object);
        else if (member == sig::kConnectionRemoved)
            SavedConnectionGone(m_snapshot, object);
    } else if (interface == dbus::kConnectionInterface && member == sig::kUpdated) {
        // The signal carries no settings and comes from the connection's own path, so the
        // connection is read again as a whole.
        fetchConnection(path);
    }
}

// Reads the objects an update asked for. Each reply is itself an update that may ask for more, so
// the reading goes on from object to object until an update returns no fetches.
void NmClient::follow(const Fetches& fetches)
{
    for (const Fetch& fetch : fetches) {
        const QString path = QString::fromStdString(fetch.path);
        switch (fetch.kind) {
        case Fetch::Kind::AccessPoint:
        case Fetch::Kind::ActiveConnection: {
            const QLatin1String interface =
                fetch.kind == Fetch::Kind::AccessPoint ? dbus::kAccessPointInterface : dbus::kActiveInterface;
            // Path and interface are captured by value: the list of fetches is long gone when the
            // reply arrives.
            getAll(path, interface, [this, path, interface](const QVariantMap& properties) {
                follow(UpdateProperties(m_snapshot, path, interface, properties));
            });
            break;
        }
        case Fetch::Kind::SavedConnection:
            fetchConnection(path);
            break;
        }
    }
}

void NmClient::networkManagerAppeared()
{
    // Raised before the first new question, so that these calls carry the new number and those
    // still under way are dropped.
    ++m_generation;
    m_snapshot = NmSnapshot{};
    m_snapshot.present = true;
    getAll(dbus::kManagerPath, dbus::kManagerInterface, [this](const QVariantMap& properties) {
        follow(UpdateProperties(m_snapshot, dbus::kManagerPath, dbus::kManagerInterface, properties));
        // Only now, so that the manager's own properties, such as whether Wi-Fi is enabled, are in
        // the snapshot before a device is announced.
        listDevices();
    });
    // Permissions and saved connections do not wait for the manager's properties and may arrive
    // before or after the device.
    fetchPermissions();
    call<QDBusPendingReply<ObjectPaths>>(
        Method(dbus::kSettingsPath, dbus::kSettingsInterface, method::kListConnections),
        [this](const QDBusPendingReply<ObjectPaths>& reply) {
            for (const QString& path : PathTexts(reply.value()))
                fetchConnection(path);
        },
        realFailure(What(dbus::kSettingsInterface, method::kListConnections)));
}

void NmClient::networkManagerLeft()
{
    // From here on, replies still under way are ignored.
    ++m_generation;
    // Emptied before setDeviceReady emits, so that a receiver which looks at the snapshot finds
    // nothing left of the old state.
    m_snapshot = NmSnapshot{};
    // Replies that chooseDevice waits for are dropped from now on and could not reset this; left
    // set, it would block each later choice.
    m_choosing = false;
    setDeviceReady(false);
    qCInfo(lcK9172nm, "NetworkManager left the bus; the adapter is away until it returns");
}

void NmClient::listDevices()
{
    const ErrorHandler failed = realFailure(What(dbus::kManagerInterface, method::kGetDevices));
    call<QDBusPendingReply<ObjectPaths>>(
        Method(dbus::kManagerPath, dbus::kManagerInterface, method::kGetDevices),
        [this](const QDBusPendingReply<ObjectPaths>& reply) { chooseDevice(PathTexts(reply.value())); },
        [this, failed](const QDBusError& error) {
            failed(error);
            finishFirstLook(false);
        });
}

void NmClient::chooseDevice(const QStringList& devices)
{
    // One choice at a time, and none while a device is held.
    if (m_snapshot.device || m_choosing)
        return;
    if (devices.isEmpty()) {
        finishFirstLook(false);
        return;
    }
    // Every device's properties first, so that the first Wi-Fi device is chosen in NetworkManager's order.
    m_choosing = true;
    // One slot for each device, shared by the reply handlers because this function has returned by
    // the time they run. A slot keeps its device's place, so the order in which the replies arrive
    // does not affect the choice.
    auto replies = std::make_shared<std::vector<std::optional<QVariantMap>>>(devices.size());
    auto left = std::make_shared<qsizetype>(devices.size());
    for (qsizetype i = 0; i < devices.size(); ++i) {
        // Replies from before NetworkManager last left never come here: call drops them.
        auto settle = [this, devices, replies, left, i](const QVariantMap* properties) {
            // A device that could not be read leaves its slot empty but is still counted, or the
            // choice would wait forever for one failed reply.
            if (properties)
                (*replies)[static_cast<size_t>(i)] = *properties;
            // With three devices the count goes to 2, then 1, and the third reply makes it 0 and
            // goes on to choose.
            if (--*left > 0)
                return;
            // Reset before the outcome is handled, so that a later device can be considered if
            // none is chosen now.
            m_choosing = false;
            if (const auto chosen = ChooseDevice(*replies, m_interfaceName))
                adoptDevice(devices.at(static_cast<qsizetype>(*chosen)), *(*replies)[*chosen]);
            else
                finishFirstLook(false);
        };
        call<QDBusPendingReply<QVariantMap>>(
            Method(devices.at(i), dbus::kPropertiesInterface, method::kGetAll,
                   {QString(dbus::kDeviceInterface)}),
            [settle](const QDBusPendingReply<QVariantMap>& reply) {
                const QVariantMap properties = PlainMap(reply.value());
                // The pointer is to a local map, which is enough because settle copies it before
                // it returns.
                settle(&properties);
            },
            [settle](const QDBusError&) { settle(nullptr); });
    }
}

void NmClient::adoptDevice(const QString& path, const QVariantMap& deviceProperties)
{
    // Puts the device into the snapshot, which the next line relies on when it reads the state.
    follow(AdoptDevice(m_snapshot, path, deviceProperties));
    emit deviceStateChanged(m_snapshot.device->state, m_snapshot.device->stateReason);
    getAll(path, dbus::kWirelessInterface, [this, path](const QVariantMap& properties) {
        follow(UpdateProperties(m_snapshot, path, dbus::kWirelessInterface, properties));
        // The device is announced only once its wireless properties are in, so that nobody is told
        // of an adapter whose access points and address are still missing. The first look ends
        // after that, with the device already announced.
        setDeviceReady(true);
        finishFirstLook(true);
    });
}

// The device goes before the announcement, so that receivers do not find the removed one in the
// snapshot.
void NmClient::dropDevice()
{
    m_snapshot.device.reset();
    setDeviceReady(false);
}

void NmClient::fetchPermissions()
{
    using Permissions = QMap<QString, QString>;
    call<QDBusPendingReply<Permissions>>(
        Method(dbus::kManagerPath, dbus::kManagerInterface, method::kGetPermissions),
        [this](const QDBusPendingReply<Permissions>& reply) {
            // If NetworkManager does not list the permission, the text is empty. Set refuses a
            // switch only for "no", so an unknown permission lets the command through.
            m_snapshot.radioPermission = reply.value().value(dbus::kRadioPermission).toStdString();
        },
        realFailure(What(dbus::kManagerInterface, method::kGetPermissions)));
}

void NmClient::fetchConnection(const QString& path)
{
    // GetSettings gives the settings without their secrets; k9172nm never asks for the secrets. Another
    // user's private connection is refused to this user: it is not theirs, and no failure.
    call<QDBusPendingReply<ConnectionMap>>(
        Method(path, dbus::kConnectionInterface, method::kGetSettings),
        [this, path](const QDBusPendingReply<ConnectionMap>& reply) {
            // Used for the first reading, for new connections and for updated ones alike.
            SavedConnectionRead(m_snapshot, path, SavedConnectionFrom(reply.value()));
        },
        [this, path](const QDBusError&) { SavedConnectionGone(m_snapshot, path); });
}

void NmClient::setDeviceReady(bool ready)
{
    m_deviceReady = ready;
    // Emits only when the presence differs from what was last announced, so repeated calls with
    // the same value are harmless.
    if (devicePresent() == m_announced)
        return;
    // Stored before the signal, so that a receiver which leads back here does not cause the same
    // announcement twice.
    m_announced = devicePresent();
    emit devicePresenceChanged(m_announced);
}

// Several paths end here: no NetworkManager, no suitable device, a failed listing, or an adopted
// device. The first to arrive decides what is reported, and later ones do nothing, even after
// NetworkManager restarts.
void NmClient::finishFirstLook(bool device)
{
    if (m_firstLookDone)
        return;
    m_firstLookDone = true;
    emit firstLook(m_snapshot.present, device);
}

void NmClient::requestScan()
{
    // The presence test comes first because the second half reads the device. A request that comes
    // too soon is dropped silently.
    if (!devicePresent() || !ScanWanted(m_snapshot.device->lastScanMs, BootTimeMs()))
        return;
    // A scan NetworkManager refuses (one runs, or the last one was a moment ago) leaves the list it has:
    // no failure of the utility's.
    call<QDBusPendingReply<>>(
        Method(QString::fromStdString(m_snapshot.device->path), dbus::kWirelessInterface,
               method::kRequestScan, {QVariant::fromValue(QVariantMap())}),
        [](const QDBusPendingReply<>&) {}, toldFailure(What(dbus::kWirelessInterface, method::kRequestScan)));
}

// Leaves the snapshot alone: wirelessEnabled changes there when NetworkManager reports the new
// value. The QDBusVariant is needed because Set takes its value as a D-Bus variant, not as a bare
// boolean.
void NmClient::setWirelessEnabled(bool on)
{
    call<QDBusPendingReply<>>(
        Method(dbus::kManagerPath, dbus::kPropertiesInterface, method::kSet,
               {QString(dbus::kManagerInterface), QString(dbus::property::kWirelessEnabled),
                QVariant::fromValue(QDBusVariant(on))}),
        [](const QDBusPendingReply<>&) {}, realFailure(What(dbus::kPropertiesInterface, method::kSet)));
}

// Carries out a plan in one to three calls and reports through done. True means that
// NetworkManager accepted the activation, not that the network is joined; how the join goes shows
// later in the device's state changes.
void NmClient::apply(const ApplyPlan& plan, const std::function<void(bool)>& done)
{
    if (!devicePresent()) {
        done(false);
        return;
    }
    const QDBusObjectPath device(QString::fromStdString(m_snapshot.device->path));
    const QDBusObjectPath ap(QString::fromStdString(plan.accessPoint));
    // Every failure is a real one, and the apply's end.
    auto failed = [this, done](const QString& what) {
        return [done, failure = realFailure(what)](const QDBusError& error) {
            failure(error);
            done(false);
        };
    };
    // The last step for both saved and updated connections. It captures copies, since for an
    // update it runs two replies later.
    auto activate = [this, device, ap, done, failed](const QString& connection) {
        call<QDBusPendingReply<QDBusObjectPath>>(
            Method(dbus::kManagerPath, dbus::kManagerInterface, method::kActivateConnection,
                   {QVariant::fromValue(QDBusObjectPath(connection)), QVariant::fromValue(device),
                    QVariant::fromValue(ap)}),
            [done](const QDBusPendingReply<QDBusObjectPath>&) { done(true); },
            failed(What(dbus::kManagerInterface, method::kActivateConnection)));
    };
    switch (plan.kind) {
    // No call is made, so done is called before apply returns, as it is without a device.
    case ApplyKind::Nothing:
    case ApplyKind::Refuse:
        done(false);
        return;
    case ApplyKind::ActivateSaved:
        activate(QString::fromStdString(plan.connection));
        return;
    case ApplyKind::Create: {
        // A new UUID for each created connection.
        const std::string uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        call<QDBusPendingReply<QDBusObjectPath, QDBusObjectPath>>(
            Method(dbus::kManagerPath, dbus::kManagerInterface, method::kAddAndActivateConnection,
                   {QVariant::fromValue(DBusSettings(plan.settings, uuid)), QVariant::fromValue(device),
                    QVariant::fromValue(ap)}),
            [done](const QDBusPendingReply<QDBusObjectPath, QDBusObjectPath>&) { done(true); },
            failed(What(dbus::kManagerInterface, method::kAddAndActivateConnection)));
        return;
    }
    // Three calls, each started by the reply to the one before: GetSettings, Update,
    // ActivateConnection. The plan's settings are copied into the first handler because the plan
    // is only a reference and may be gone by then.
    case ApplyKind::Update: {
        const QString connection = QString::fromStdString(plan.connection);
        // Update replaces the whole connection: it starts from what the connection holds now, so that
        // only the keys k9172nm owns change.
        call<QDBusPendingReply<ConnectionMap>>(
            Method(connection, dbus::kConnectionInterface, method::kGetSettings),
            [this, activate, connection, failed,
             settings = plan.settings](const QDBusPendingReply<ConnectionMap>& current) {
                const ConnectionMap now = current.value();
                // The map just read is the base, and the plan's settings are merged into it. It
                // holds no secrets, so a key can come only from the plan.
                const ConnectionMap updated = Updated(now, UpdateOwnConnection(FromDBus(now), settings));
                // Activated only after Update has succeeded; otherwise the join would be tried
                // with the old settings.
                call<QDBusPendingReply<>>(
                    Method(connection, dbus::kConnectionInterface, method::kUpdate,
                           {QVariant::fromValue(updated)}),
                    [activate, connection](const QDBusPendingReply<>&) { activate(connection); },
                    failed(What(dbus::kConnectionInterface, method::kUpdate)));
            },
            failed(What(dbus::kConnectionInterface, method::kGetSettings)));
        return;
    }
    }
}

} // namespace nm
