#include "nm/nm_client.h"

#include "nm/mapping/value_mapping.h"
#include "nm/settings_marshalling.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <time.h>

namespace nm {
namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kManagerPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kManagerInterface = QStringLiteral("org.freedesktop.NetworkManager");
const QString kDeviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kWirelessInterface = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kAccessPointInterface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kConnectionInterface = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kActiveInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// An asynchronous call that NetworkManager leaves unanswered counts as failed after this long.
constexpr int kCallTimeoutMs = 25000;

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

QVariantMap Map(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

QString Path(const QVariant& value)
{
    return value.value<QDBusObjectPath>().path();
}

QStringList Paths(const QVariant& value)
{
    QList<QDBusObjectPath> paths;
    if (value.canConvert<QDBusArgument>())
        value.value<QDBusArgument>() >> paths;
    else
        paths = value.value<QList<QDBusObjectPath>>();
    QStringList out;
    for (const auto& path : paths)
        out << path.path();
    return out;
}

std::vector<uint8_t> Bytes(const QVariant& value)
{
    const QByteArray bytes = value.toByteArray();
    return {bytes.begin(), bytes.end()};
}

// A number property, or fallback when it is missing or of another type.
uint32_t Number(const QVariantMap& properties, const char* name, uint32_t fallback)
{
    const QVariant value = properties.value(QLatin1String(name));
    bool ok = false;
    const uint number = value.toUInt(&ok);
    return ok ? number : fallback;
}

ConnectionMap DBusSettings(const ConnectionSettings& settings, const std::string& uuid)
{
    ConnectionMap map = ToDBus(settings);
    map[QStringLiteral("connection")].insert(QStringLiteral("uuid"), QString::fromStdString(uuid));
    return map;
}

// CLOCK_BOOTTIME in milliseconds, the clock of the device's LastScan.
int64_t BootTimeMs()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

NmClient::NmClient(const QDBusConnection& bus, const QString& interfaceName, QObject* parent)
    : QObject(parent), m_bus(bus), m_interfaceName(interfaceName)
{
    qDBusRegisterMetaType<ConnectionMap>();
    qDBusRegisterMetaType<QMap<QString, QString>>();
}

void NmClient::start()
{
    const std::pair<QString, QString> signalsToFollow[] = {
        {kPropertiesInterface, QStringLiteral("PropertiesChanged")},
        {kDeviceInterface, QStringLiteral("StateChanged")},
        {kWirelessInterface, QStringLiteral("AccessPointAdded")},
        {kWirelessInterface, QStringLiteral("AccessPointRemoved")},
        {kManagerInterface, QStringLiteral("DeviceAdded")},
        {kManagerInterface, QStringLiteral("DeviceRemoved")},
        {kManagerInterface, QStringLiteral("CheckPermissions")},
        {kSettingsInterface, QStringLiteral("NewConnection")},
        {kSettingsInterface, QStringLiteral("ConnectionRemoved")},
        {kConnectionInterface, QStringLiteral("Updated")},
    };
    // QtDBus takes its signal receivers by slot name only.
    for (const auto& [interface, name] : signalsToFollow)
        m_bus.connect(kService, QString(), interface, name, this, SLOT(onSignalSlot(QDBusMessage)));
    auto* watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString& oldOwner, const QString& newOwner) {
                if (!oldOwner.isEmpty())
                    networkManagerLeft();
                if (!newOwner.isEmpty())
                    networkManagerAppeared();
            });
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << kService;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, kCallTimeoutMs), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusMessage reply = call->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
            reply.arguments().at(0).toBool()) {
            if (!m_snapshot.present)
                networkManagerAppeared();
        } else {
            finishFirstLook(false);
        }
    });
}

void NmClient::call(const QString& path, const QString& interface, const QString& method,
                    const QVariantList& args, const Handler& onReply, const std::function<void()>& onError,
                    Failure failure)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(args);
    const quint64 generation = m_generation;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, onReply, onError, failure,
             what = interface + "." + method](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                if (generation != m_generation)
                    return;
                const QDBusMessage reply = done->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    noteError(what, reply, failure);
                    if (onError)
                        onError();
                    return;
                }
                if (onReply)
                    onReply(reply);
            });
}

void NmClient::getAll(const QString& path, const QString& interface,
                      const std::function<void(const QVariantMap&)>& onReply)
{
    call(path, kPropertiesInterface, QStringLiteral("GetAll"), {interface},
         [onReply](const QDBusMessage& reply) {
             onReply(reply.arguments().isEmpty() ? QVariantMap() : Map(reply.arguments().at(0)));
         });
}

void NmClient::noteError(const QString& what, const QDBusMessage& reply, Failure failure)
{
    if (failure == Failure::Expected)
        return;
    // One line: the first line of NetworkManager's message, which may carry more.
    const QString line =
        what + ": " + reply.errorName() + ": " + reply.errorMessage().section(QLatin1Char('\n'), 0, 0);
    std::fprintf(stderr, "k9172nm: %s\n", line.toUtf8().constData());
    if (failure == Failure::Real)
        m_lastError = line;
}

void NmClient::onSignalSlot(const QDBusMessage& message)
{
    onSignal(message);
}

void NmClient::onSignal(const QDBusMessage& message)
{
    if (!m_snapshot.present)
        return;
    const QString path = message.path();
    const QString interface = message.interface();
    const QString member = message.member();
    const QVariantList args = message.arguments();
    if (interface == kPropertiesInterface && args.size() >= 2) {
        onPropertiesChanged(path, args.at(0).toString(), Map(args.at(1)));
        return;
    }
    const bool ourDevice = m_snapshot.device && path == QString::fromStdString(m_snapshot.device->path);
    if (interface == kDeviceInterface && member == QLatin1String("StateChanged") && ourDevice &&
        args.size() >= 3) {
        m_snapshot.device->state = args.at(0).toUInt();
        m_snapshot.device->stateReason = args.at(2).toUInt();
        emit deviceStateChanged(m_snapshot.device->state, m_snapshot.device->stateReason);
    } else if (interface == kWirelessInterface && ourDevice && !args.isEmpty()) {
        const std::string ap = Utf8(Path(args.at(0)));
        auto& list = m_snapshot.device->accessPoints;
        if (member == QLatin1String("AccessPointAdded")) {
            if (std::find(list.begin(), list.end(), ap) == list.end())
                list.push_back(ap);
            fetchAccessPoint(QString::fromStdString(ap));
        } else {
            list.erase(std::remove(list.begin(), list.end(), ap), list.end());
            m_snapshot.accessPoints.erase(ap);
        }
    } else if (interface == kManagerInterface && member == QLatin1String("CheckPermissions")) {
        fetchPermissions();
    } else if (interface == kManagerInterface && !args.isEmpty()) {
        const QString device = Path(args.at(0));
        if (member == QLatin1String("DeviceRemoved") && m_snapshot.device &&
            device == QString::fromStdString(m_snapshot.device->path)) {
            dropDevice();
            call(kManagerPath, kManagerInterface, QStringLiteral("GetDevices"), {},
                 [this](const QDBusMessage& reply) {
                     chooseDevice(reply.arguments().isEmpty() ? QStringList()
                                                              : Paths(reply.arguments().at(0)));
                 });
        } else if (member == QLatin1String("DeviceAdded") && !m_snapshot.device) {
            chooseDevice({device});
        }
    } else if (interface == kSettingsInterface && !args.isEmpty()) {
        const QString connection = Path(args.at(0));
        if (member == QLatin1String("NewConnection"))
            fetchConnection(connection);
        else
            m_snapshot.savedConnections.erase(Utf8(connection));
    } else if (interface == kConnectionInterface && member == QLatin1String("Updated")) {
        fetchConnection(path);
    }
}

void NmClient::onPropertiesChanged(const QString& path, const QString& interface, const QVariantMap& changed)
{
    const std::string where = Utf8(path);
    if (path == kManagerPath && interface == kManagerInterface) {
        readManager(changed);
    } else if (path == kSettingsPath && interface == kSettingsInterface &&
               changed.contains(QStringLiteral("Connections"))) {
        // The list itself, besides NewConnection and ConnectionRemoved: whichever tells first.
        const QStringList now = Paths(changed.value(QStringLiteral("Connections")));
        for (auto it = m_snapshot.savedConnections.begin(); it != m_snapshot.savedConnections.end();) {
            if (!now.contains(QString::fromStdString(it->first)))
                it = m_snapshot.savedConnections.erase(it);
            else
                ++it;
        }
        for (const QString& connection : now) {
            if (!m_snapshot.savedConnections.count(Utf8(connection)))
                fetchConnection(connection);
        }
    } else if (m_snapshot.device && where == m_snapshot.device->path) {
        if (interface == kDeviceInterface)
            readDevice(changed);
        else if (interface == kWirelessInterface)
            readWireless(changed);
    } else if (interface == kActiveInterface && where == m_snapshot.activeConnectionPath && !where.empty()) {
        readActive(changed);
    } else if (interface == kAccessPointInterface) {
        if (auto ap = m_snapshot.accessPoints.find(where); ap != m_snapshot.accessPoints.end())
            ReadAccessPoint(ap->second, changed);
    }
}

void NmClient::networkManagerAppeared()
{
    ++m_generation;
    m_snapshot = NmSnapshot{};
    m_snapshot.present = true;
    getAll(kManagerPath, kManagerInterface, [this](const QVariantMap& properties) {
        readManager(properties);
        call(
            kManagerPath, kManagerInterface, QStringLiteral("GetDevices"), {},
            [this](const QDBusMessage& reply) {
                chooseDevice(reply.arguments().isEmpty() ? QStringList() : Paths(reply.arguments().at(0)));
            },
            [this] { finishFirstLook(false); });
    });
    fetchPermissions();
    call(kSettingsPath, kSettingsInterface, QStringLiteral("ListConnections"), {},
         [this](const QDBusMessage& reply) {
             if (reply.arguments().isEmpty())
                 return;
             for (const QString& path : Paths(reply.arguments().at(0)))
                 fetchConnection(path);
         });
}

void NmClient::networkManagerLeft()
{
    ++m_generation;
    m_snapshot = NmSnapshot{};
    m_choosing = false;
    setDeviceReady(false);
    std::fprintf(stderr, "k9172nm: NetworkManager left the bus; the adapter is away until it returns\n");
}

void NmClient::chooseDevice(const QStringList& devices)
{
    if (m_snapshot.device || m_choosing)
        return;
    if (devices.isEmpty()) {
        finishFirstLook(false);
        return;
    }
    // Every device's properties first, so that the first Wi-Fi device is chosen in NetworkManager's order.
    m_choosing = true;
    auto replies = std::make_shared<std::vector<std::optional<QVariantMap>>>(devices.size());
    auto left = std::make_shared<qsizetype>(devices.size());
    const quint64 generation = m_generation;
    for (qsizetype i = 0; i < devices.size(); ++i) {
        auto settle = [this, devices, replies, left, generation, i](const QVariantMap* properties) {
            if (generation != m_generation)
                return;
            if (properties)
                (*replies)[static_cast<size_t>(i)] = *properties;
            if (--*left > 0)
                return;
            m_choosing = false;
            for (qsizetype j = 0; j < devices.size(); ++j) {
                const auto& candidate = (*replies)[static_cast<size_t>(j)];
                if (!candidate || Number(*candidate, "DeviceType", 0) != kDeviceTypeWifi)
                    continue;
                const bool named = !m_interfaceName.isEmpty();
                if (named ? candidate->value(QStringLiteral("Interface")).toString() == m_interfaceName
                          : candidate->value(QStringLiteral("Managed"), true).toBool()) {
                    adoptDevice(devices.at(j), *candidate);
                    return;
                }
            }
            finishFirstLook(false);
        };
        call(
            devices.at(i), kPropertiesInterface, QStringLiteral("GetAll"), {kDeviceInterface},
            [settle](const QDBusMessage& reply) {
                const QVariantMap properties =
                    reply.arguments().isEmpty() ? QVariantMap() : Map(reply.arguments().at(0));
                settle(&properties);
            },
            [settle] { settle(nullptr); });
    }
}

void NmClient::adoptDevice(const QString& path, const QVariantMap& deviceProperties)
{
    m_snapshot.device = WifiDevice{};
    m_snapshot.device->path = Utf8(path);
    readDevice(deviceProperties);
    getAll(path, kWirelessInterface, [this](const QVariantMap& properties) {
        readWireless(properties);
        setDeviceReady(true);
        finishFirstLook(true);
    });
}

void NmClient::dropDevice()
{
    m_snapshot.device.reset();
    m_snapshot.accessPoints.clear();
    setDeviceReady(false);
}

void NmClient::fetchPermissions()
{
    call(kManagerPath, kManagerInterface, QStringLiteral("GetPermissions"), {},
         [this](const QDBusMessage& reply) {
             if (reply.arguments().isEmpty())
                 return;
             const auto permissions =
                 qdbus_cast<QMap<QString, QString>>(reply.arguments().at(0).value<QDBusArgument>());
             m_snapshot.radioPermission = Utf8(
                 permissions.value(QStringLiteral("org.freedesktop.NetworkManager.enable-disable-wifi")));
         });
}

void NmClient::fetchAccessPoint(const QString& path)
{
    getAll(path, kAccessPointInterface, [this, path](const QVariantMap& properties) {
        if (!m_snapshot.device)
            return;
        const auto& list = m_snapshot.device->accessPoints;
        if (std::find(list.begin(), list.end(), Utf8(path)) == list.end())
            return; // removed while the properties were on their way
        ReadAccessPoint(m_snapshot.accessPoints[Utf8(path)], properties);
    });
}

void NmClient::fetchConnection(const QString& path)
{
    // GetSettings gives the settings without their secrets; k9172nm never asks for the secrets. Another
    // user's private connection is refused to this user: it is not theirs, and no failure.
    call(
        path, kConnectionInterface, QStringLiteral("GetSettings"), {},
        [this, path](const QDBusMessage& reply) {
            if (reply.arguments().isEmpty())
                return;
            m_snapshot.savedConnections[Utf8(path)] =
                SavedConnectionFrom(ConnectionMapFrom(reply.arguments().at(0)));
        },
        [this, path] { m_snapshot.savedConnections.erase(Utf8(path)); }, Failure::Expected);
}

void NmClient::setDeviceReady(bool ready)
{
    m_deviceReady = ready;
    if (devicePresent() == m_announced)
        return;
    m_announced = devicePresent();
    emit devicePresenceChanged(m_announced);
}

void NmClient::finishFirstLook(bool device)
{
    if (m_firstLookDone)
        return;
    m_firstLookDone = true;
    emit firstLook(m_snapshot.present, device);
}

void NmClient::readManager(const QVariantMap& properties)
{
    if (properties.contains(QStringLiteral("WirelessEnabled")))
        m_snapshot.wirelessEnabled = properties.value(QStringLiteral("WirelessEnabled")).toBool();
    if (properties.contains(QStringLiteral("WirelessHardwareEnabled")))
        m_snapshot.wirelessHardwareEnabled =
            properties.value(QStringLiteral("WirelessHardwareEnabled")).toBool();
}

void NmClient::readDevice(const QVariantMap& properties)
{
    WifiDevice& device = *m_snapshot.device;
    if (properties.contains(QStringLiteral("Interface")))
        device.interface = Utf8(properties.value(QStringLiteral("Interface")).toString());
    if (properties.contains(QStringLiteral("DriverVersion")))
        device.driverVersion = Utf8(properties.value(QStringLiteral("DriverVersion")).toString());
    if (properties.contains(QStringLiteral("FirmwareVersion")))
        device.firmwareVersion = Utf8(properties.value(QStringLiteral("FirmwareVersion")).toString());
    if (properties.contains(QStringLiteral("ActiveConnection"))) {
        const QString active = Path(properties.value(QStringLiteral("ActiveConnection")));
        device.activeConnection = active == QLatin1String("/") ? std::string() : Utf8(active);
        if (device.activeConnection != m_snapshot.activeConnectionPath) {
            m_snapshot.activeConnectionPath = device.activeConnection;
            m_snapshot.activeConnectionSettings.clear();
            m_snapshot.activeSpecificObject.clear();
            if (!device.activeConnection.empty())
                getAll(active, kActiveInterface, [this, active](const QVariantMap& activeProperties) {
                    if (Utf8(active) == m_snapshot.activeConnectionPath)
                        readActive(activeProperties);
                });
        }
    }
    const bool stateChanged =
        properties.contains(QStringLiteral("State")) || properties.contains(QStringLiteral("StateReason"));
    device.state = Number(properties, "State", device.state);
    if (properties.contains(QStringLiteral("StateReason"))) {
        const QVariant reason = properties.value(QStringLiteral("StateReason"));
        if (reason.canConvert<QDBusArgument>()) {
            const QDBusArgument argument = reason.value<QDBusArgument>();
            uint state = 0;
            uint why = 0;
            argument.beginStructure();
            argument >> state >> why;
            argument.endStructure();
            device.stateReason = why;
        }
    }
    if (stateChanged)
        emit deviceStateChanged(device.state, device.stateReason);
}

void NmClient::readActive(const QVariantMap& properties)
{
    if (properties.contains(QStringLiteral("Connection")))
        m_snapshot.activeConnectionSettings = Utf8(Path(properties.value(QStringLiteral("Connection"))));
    if (properties.contains(QStringLiteral("SpecificObject"))) {
        const QString ap = Path(properties.value(QStringLiteral("SpecificObject")));
        m_snapshot.activeSpecificObject = ap == QLatin1String("/") ? std::string() : Utf8(ap);
    }
}

void NmClient::readWireless(const QVariantMap& properties)
{
    WifiDevice& device = *m_snapshot.device;
    if (properties.contains(QStringLiteral("HwAddress")))
        device.hwAddress = Utf8(properties.value(QStringLiteral("HwAddress")).toString());
    if (properties.contains(QStringLiteral("PermHwAddress")))
        device.permHwAddress = Utf8(properties.value(QStringLiteral("PermHwAddress")).toString());
    device.mode = Number(properties, "Mode", device.mode);
    device.bitrate = Number(properties, "Bitrate", device.bitrate);
    if (properties.contains(QStringLiteral("LastScan")))
        device.lastScanMs = properties.value(QStringLiteral("LastScan")).toLongLong();
    if (properties.contains(QStringLiteral("ActiveAccessPoint"))) {
        const QString ap = Path(properties.value(QStringLiteral("ActiveAccessPoint")));
        device.activeAccessPoint = ap == QLatin1String("/") ? std::string() : Utf8(ap);
    }
    if (properties.contains(QStringLiteral("AccessPoints"))) {
        std::vector<std::string> now;
        for (const QString& path : Paths(properties.value(QStringLiteral("AccessPoints"))))
            now.push_back(Utf8(path));
        for (auto it = m_snapshot.accessPoints.begin(); it != m_snapshot.accessPoints.end();) {
            if (std::find(now.begin(), now.end(), it->first) == now.end())
                it = m_snapshot.accessPoints.erase(it);
            else
                ++it;
        }
        device.accessPoints = now;
        for (const std::string& path : now) {
            if (!m_snapshot.accessPoints.count(path))
                fetchAccessPoint(QString::fromStdString(path));
        }
    }
}

void NmClient::ReadAccessPoint(AccessPoint& ap, const QVariantMap& properties)
{
    if (properties.contains(QStringLiteral("Ssid")))
        ap.ssid = Bytes(properties.value(QStringLiteral("Ssid")));
    if (properties.contains(QStringLiteral("HwAddress")))
        ap.hwAddress = Utf8(properties.value(QStringLiteral("HwAddress")).toString());
    ap.frequency = Number(properties, "Frequency", ap.frequency);
    ap.mode = Number(properties, "Mode", ap.mode);
    ap.flags = Number(properties, "Flags", ap.flags);
    ap.wpaFlags = Number(properties, "WpaFlags", ap.wpaFlags);
    ap.rsnFlags = Number(properties, "RsnFlags", ap.rsnFlags);
    ap.strength = Number(properties, "Strength", ap.strength);
}

void NmClient::requestScan()
{
    if (!devicePresent() || !ScanWanted(m_snapshot.device->lastScanMs, BootTimeMs()))
        return;
    // A scan NetworkManager refuses (one runs, or the last one was a moment ago) leaves the list it has:
    // no failure of the utility's.
    call(QString::fromStdString(m_snapshot.device->path), kWirelessInterface, QStringLiteral("RequestScan"),
         {QVariant::fromValue(QVariantMap())}, {}, {}, Failure::Told);
}

void NmClient::setWirelessEnabled(bool on)
{
    call(kManagerPath, kPropertiesInterface, QStringLiteral("Set"),
         {kManagerInterface, QStringLiteral("WirelessEnabled"), QVariant::fromValue(QDBusVariant(on))}, {});
}

void NmClient::apply(const ApplyPlan& plan, const std::function<void(bool)>& done)
{
    if (!devicePresent()) {
        done(false);
        return;
    }
    const QDBusObjectPath device(QString::fromStdString(m_snapshot.device->path));
    const QDBusObjectPath ap(QString::fromStdString(plan.accessPoint));
    auto activate = [this, device, ap, done](const std::string& connection) {
        call(
            kManagerPath, kManagerInterface, QStringLiteral("ActivateConnection"),
            {QVariant::fromValue(QDBusObjectPath(QString::fromStdString(connection))),
             QVariant::fromValue(device), QVariant::fromValue(ap)},
            [done](const QDBusMessage&) { done(true); }, [done] { done(false); });
    };
    switch (plan.kind) {
    case ApplyKind::Nothing:
    case ApplyKind::Refuse:
        done(false);
        return;
    case ApplyKind::ActivateSaved:
        activate(plan.connection);
        return;
    case ApplyKind::Create: {
        const std::string uuid = Utf8(QUuid::createUuid().toString(QUuid::WithoutBraces));
        call(
            kManagerPath, kManagerInterface, QStringLiteral("AddAndActivateConnection"),
            {QVariant::fromValue(DBusSettings(plan.settings, uuid)), QVariant::fromValue(device),
             QVariant::fromValue(ap)},
            [done](const QDBusMessage&) { done(true); }, [done] { done(false); });
        return;
    }
    case ApplyKind::Update: {
        const QString connection = QString::fromStdString(plan.connection);
        // Update replaces the whole connection: it starts from what the connection holds now, so that
        // only the keys k9172nm owns change.
        call(
            connection, kConnectionInterface, QStringLiteral("GetSettings"), {},
            [this, activate, connection, settings = plan.settings, done](const QDBusMessage& current) {
                const ConnectionMap now = current.arguments().isEmpty()
                                              ? ConnectionMap()
                                              : ConnectionMapFrom(current.arguments().at(0));
                const ConnectionMap updated = Updated(now, UpdateOwnConnection(FromDBus(now), settings));
                call(
                    connection, kConnectionInterface, QStringLiteral("Update"),
                    {QVariant::fromValue(updated)},
                    [activate, connection](const QDBusMessage&) { activate(Utf8(connection)); },
                    [done] { done(false); });
            },
            [done] { done(false); });
        return;
    }
    }
}

} // namespace nm
