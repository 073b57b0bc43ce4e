/*
 * Folds one object's properties, or one signal, into the snapshot and answers with the objects
 * whose details are still unknown. AdoptDevice sets the device; until then UpdateProperties takes
 * in only the manager's properties and the settings' list. New access points and a new active
 * connection are entered at once with just their path, and the answer to their fetch comes back
 * through UpdateProperties, which fills them in only while the device still names them. Saved
 * connections differ: they enter the map when SavedConnectionRead delivers their settings.
 */
#include "nm/snapshot_update.h"

#include "nm/dbus_names.h"

#include <QStringList>

#include <algorithm>

namespace nm {
namespace {

namespace property = dbus::property;

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

// An object path property; NetworkManager's "/" is none (empty).
std::string ObjectPath(const QVariant& value)
{
    const QString path = value.toString();
    return path == dbus::kNoObject ? std::string() : Utf8(path);
}

// Reads the property into out when it is there and of a number type; leaves out as it was otherwise.
void ReadNumber(const QVariantMap& properties, QLatin1String name, uint32_t& out)
{
    // PropertiesChanged carries just what changed, so a missing property means "as before", not
    // "none".
    const auto found = properties.find(name);
    if (found == properties.end())
        return;
    bool ok = false;
    const uint number = found->toUInt(&ok);
    if (ok)
        out = number;
}

// Unlike ReadNumber, a value that is there but cannot be turned into text empties out.
void ReadText(const QVariantMap& properties, QLatin1String name, std::string& out)
{
    if (const auto found = properties.find(name); found != properties.end())
        out = Utf8(found->toString());
}

// The pointer leads into device.accessPoints: adding to, erasing from or replacing that vector
// makes it invalid.
ListedAccessPoint* Listed(WifiDevice& device, const std::string& path)
{
    const auto it = std::find_if(device.accessPoints.begin(), device.accessPoints.end(),
                                 [&](const ListedAccessPoint& listed) { return listed.path == path; });
    return it == device.accessPoints.end() ? nullptr : &*it;
}

// Null when no device is chosen or the path is another device's, which keeps other adapters'
// signals out of the snapshot.
WifiDevice* ChosenDevice(NmSnapshot& snapshot, const QString& path)
{
    return snapshot.device && snapshot.device->path == Utf8(path) ? &*snapshot.device : nullptr;
}

void ReadManager(NmSnapshot& snapshot, const QVariantMap& properties)
{
    if (const auto found = properties.find(property::kWirelessEnabled); found != properties.end())
        snapshot.wirelessEnabled = found->toBool();
    if (const auto found = properties.find(property::kWirelessHardwareEnabled); found != properties.end())
        snapshot.wirelessHardwareEnabled = found->toBool();
}

// The settings' list of connections, besides NewConnection and ConnectionRemoved: whichever tells first.
Fetches ReadConnections(NmSnapshot& snapshot, const QVariantMap& properties)
{
    const auto found = properties.find(property::kConnections);
    if (found == properties.end())
        return {};
    std::vector<std::string> now;
    for (const QString& path : found->toStringList())
        now.push_back(Utf8(path));
    // With A and B saved and a list of B and C, A is erased here, B keeps its settings and C is
    // fetched below.
    std::erase_if(snapshot.savedConnections, [&](const auto& saved) {
        return std::find(now.begin(), now.end(), saved.first) == now.end();
    });
    Fetches fetches;
    for (const std::string& path : now) {
        // The new path is not entered in the map yet, so a list that comes again before its
        // settings are read asks for them again.
        if (!snapshot.savedConnections.count(path))
            fetches.push_back({Fetch::Kind::SavedConnection, path});
    }
    return fetches;
}

Fetches ReadDevice(WifiDevice& device, const QVariantMap& properties)
{
    ReadText(properties, property::kInterface, device.interface);
    ReadText(properties, property::kDriverVersion, device.driverVersion);
    ReadText(properties, property::kFirmwareVersion, device.firmwareVersion);
    const auto active = properties.find(property::kActiveConnection);
    if (active == properties.end())
        return {};
    const std::string path = ObjectPath(*active);
    // The same connection told again keeps the settings already read and costs no second fetch.
    if (path == device.active.path)
        return {};
    // Replaced whole, so that the earlier connection's settings and specific object are never
    // taken for the new one's.
    device.active = ActiveConnection{path, {}, {}};
    if (path.empty())
        return {};
    return {{Fetch::Kind::ActiveConnection, path}};
}

Fetches ReadWireless(WifiDevice& device, const QVariantMap& properties)
{
    ReadText(properties, property::kHwAddress, device.hwAddress);
    ReadText(properties, property::kPermHwAddress, device.permHwAddress);
    ReadNumber(properties, property::kMode, device.mode);
    ReadNumber(properties, property::kBitrate, device.bitrate);
    // A value that is no number is stored as 0, where ReadNumber would have kept the old one.
    if (const auto found = properties.find(property::kLastScan); found != properties.end())
        device.lastScanMs = found->toLongLong();
    if (const auto found = properties.find(property::kActiveAccessPoint); found != properties.end())
        device.activeAccessPoint = ObjectPath(*found);
    const auto listed = properties.find(property::kAccessPoints);
    if (listed == properties.end())
        return {};
    // The list in NetworkManager's order, each access point with the properties already read.
    std::vector<ListedAccessPoint> now;
    Fetches fetches;
    // With A and B known and a list of B and C, B is moved over with its properties, C is entered
    // without any and fetched, and A goes with the old vector.
    for (const QString& path : listed->toStringList()) {
        ListedAccessPoint* known = Listed(device, Utf8(path));
        if (known) {
            now.push_back(std::move(*known));
            continue;
        }
        // No properties marks an access point whose fetch has not been answered yet.
        now.push_back({Utf8(path), std::nullopt});
        fetches.push_back({Fetch::Kind::AccessPoint, Utf8(path)});
    }
    device.accessPoints = std::move(now);
    return fetches;
}

void ReadActive(ActiveConnection& active, const QVariantMap& properties)
{
    if (const auto found = properties.find(property::kConnection); found != properties.end())
        active.settings = ObjectPath(*found);
    if (const auto found = properties.find(property::kSpecificObject); found != properties.end())
        active.specificObject = ObjectPath(*found);
}

void ReadAccessPoint(AccessPoint& ap, const QVariantMap& properties)
{
    if (const auto found = properties.find(property::kSsid); found != properties.end()) {
        // An SSID is raw bytes, not necessarily UTF-8 and possibly with zeros inside, so it never
        // passes through text.
        const QByteArray bytes = found->toByteArray();
        ap.ssid.assign(bytes.begin(), bytes.end());
    }
    ReadText(properties, property::kHwAddress, ap.hwAddress);
    ReadNumber(properties, property::kFrequency, ap.frequency);
    ReadNumber(properties, property::kMode, ap.mode);
    ReadNumber(properties, property::kFlags, ap.flags);
    ReadNumber(properties, property::kWpaFlags, ap.wpaFlags);
    ReadNumber(properties, property::kRsnFlags, ap.rsnFlags);
    ReadNumber(properties, property::kStrength, ap.strength);
}

} // namespace

// Both the interface and the path must match, since one object has several interfaces: the
// device's path leads to ReadDevice or to ReadWireless. News of anything else changes nothing and
// asks for nothing.
Fetches UpdateProperties(NmSnapshot& snapshot, const QString& path, const QString& interface,
                         const QVariantMap& properties)
{
    if (interface == dbus::kManagerInterface && path == dbus::kManagerPath) {
        ReadManager(snapshot, properties);
        return {};
    }
    if (interface == dbus::kSettingsInterface && path == dbus::kSettingsPath)
        return ReadConnections(snapshot, properties);
    // The manager and the settings are handled above this check because they matter without a
    // device too.
    if (!snapshot.device)
        return {};
    WifiDevice& device = *snapshot.device;
    const std::string where = Utf8(path);
    if (where == device.path) {
        if (interface == dbus::kDeviceInterface)
            return ReadDevice(device, properties);
        if (interface == dbus::kWirelessInterface)
            return ReadWireless(device, properties);
        return {};
    }
    // Without an active connection the stored path is empty, and an empty path must not match it.
    // A late answer about an earlier connection fails the comparison and is dropped.
    if (interface == dbus::kActiveInterface && !where.empty() && where == device.active.path) {
        ReadActive(device.active, properties);
        return {};
    }
    if (interface == dbus::kAccessPointInterface) {
        // An access point that is not listed (any more) is not the device's.
        if (ListedAccessPoint* listed = Listed(device, where)) {
            // Made at the first answer only: a later change that carries just the strength must
            // leave the SSID and the rest in place.
            if (!listed->properties)
                listed->properties = AccessPoint{};
            ReadAccessPoint(*listed->properties, properties);
        }
    }
    return {};
}

// Starts from an empty device, so nothing of an earlier one remains, while the saved connections
// stay. The access points are not read here; they come with the wireless interface's properties in
// UpdateProperties.
Fetches AdoptDevice(NmSnapshot& snapshot, const QString& path, const QVariantMap& deviceProperties)
{
    snapshot.device = WifiDevice{};
    WifiDevice& device = *snapshot.device;
    device.path = Utf8(path);
    // A pair of (100, 0) gives state 100 with reason 0. Without a proper pair the state comes from
    // State alone and the reason keeps its initial value.
    const QVariantList pair = deviceProperties.value(dbus::property::kStateReason).toList();
    if (pair.size() == 2) {
        device.state = pair.at(0).toUInt();
        device.stateReason = pair.at(1).toUInt();
    } else {
        ReadNumber(deviceProperties, dbus::property::kState, device.state);
    }
    return ReadDevice(device, deviceProperties);
}

bool DeviceStateChanged(NmSnapshot& snapshot, const QString& path, uint32_t state, uint32_t reason)
{
    WifiDevice* device = ChosenDevice(snapshot, path);
    if (!device)
        return false;
    device->state = state;
    device->stateReason = reason;
    return true;
}

Fetches AccessPointAdded(NmSnapshot& snapshot, const QString& device, const QString& accessPoint)
{
    WifiDevice* chosen = ChosenDevice(snapshot, device);
    const std::string path = Utf8(accessPoint);
    // The AccessPoints property may have listed it before this signal came: the entry then keeps
    // its properties and is not fetched or listed twice.
    if (!chosen || Listed(*chosen, path))
        return {};
    chosen->accessPoints.push_back({path, std::nullopt});
    return {{Fetch::Kind::AccessPoint, path}};
}

void AccessPointRemoved(NmSnapshot& snapshot, const QString& device, const QString& accessPoint)
{
    if (WifiDevice* chosen = ChosenDevice(snapshot, device)) {
        const std::string path = Utf8(accessPoint);
        // A path that is not listed, perhaps already dropped by a newer list, changes nothing.
        std::erase_if(chosen->accessPoints,
                      [&](const ListedAccessPoint& listed) { return listed.path == path; });
    }
}

void SavedConnectionRead(NmSnapshot& snapshot, const QString& path, const SavedConnection& saved)
{
    // Settings read again replace the earlier ones whole.
    snapshot.savedConnections[Utf8(path)] = saved;
}

void SavedConnectionGone(NmSnapshot& snapshot, const QString& path)
{
    snapshot.savedConnections.erase(Utf8(path));
}

// Gives an index into devices, so the caller's list must keep its order; nothing when no device
// fits.
std::optional<size_t> ChooseDevice(const std::vector<std::optional<QVariantMap>>& devices,
                                   const QString& interfaceName)
{
    for (size_t i = 0; i < devices.size(); ++i) {
        const auto& candidate = devices[i];
        // A device whose properties could not be read keeps type 0 and is skipped as not Wi-Fi, so
        // candidate holds a value wherever it is used below.
        uint32_t type = 0;
        if (candidate)
            ReadNumber(*candidate, dbus::property::kDeviceType, type);
        if (type != kDeviceTypeWifi)
            continue;
        // A device asked for by name is taken even when NetworkManager does not manage it. With no
        // name given, a missing Managed property counts as managed.
        const bool wanted = interfaceName.isEmpty()
                                ? candidate->value(dbus::property::kManaged, true).toBool()
                                : candidate->value(dbus::property::kInterface).toString() == interfaceName;
        if (wanted)
            return i;
    }
    return std::nullopt;
}

} // namespace nm
