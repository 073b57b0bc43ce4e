#pragma once
// The snapshot of NetworkManager's state kept current from what NetworkManager says, as pure functions of
// the snapshot and one object's news: its path, its interface and its properties (from GetAll or
// PropertiesChanged), or one of its signals. Each returns what the D-Bus client still has to fetch; none
// calls NetworkManager. Values are plain Qt Core values: object paths as text, lists of them as text lists,
// structures as lists of their fields.

#include "nm/mapping/nm_values.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <string>
#include <vector>

namespace nm {

struct Fetch
{
    enum class Kind {
        AccessPoint,      // the access point's properties
        ActiveConnection, // the active connection's properties
        SavedConnection,  // the saved connection's settings
    };
    Kind kind;
    std::string path;

    bool operator==(const Fetch&) const = default;
};
using Fetches = std::vector<Fetch>;

// An interface's properties, from GetAll or PropertiesChanged: the manager's, the settings' list of
// connections, the chosen device's and its wireless interface's, its active connection's and its listed
// access points'. Everything else is left alone. The device's state is not read here: it comes from
// StateChanged alone (deviceStateChanged), which pairs each state with its own reason.
Fetches UpdateProperties(NmSnapshot& snapshot, const QString& path, const QString& interface,
                         const QVariantMap& properties);

// The device chosen, from its Device interface's properties; its state is the (state, reason) pair of
// StateReason.
Fetches AdoptDevice(NmSnapshot& snapshot, const QString& path, const QVariantMap& deviceProperties);

// StateChanged of a device: true when it is the chosen device's and so its new state.
bool DeviceStateChanged(NmSnapshot& snapshot, const QString& path, uint32_t state, uint32_t reason);

// AccessPointAdded and AccessPointRemoved of a device.
Fetches AccessPointAdded(NmSnapshot& snapshot, const QString& device, const QString& accessPoint);
void AccessPointRemoved(NmSnapshot& snapshot, const QString& device, const QString& accessPoint);

// A saved connection's settings as read, or its end (removed, or refused to this user: not theirs).
void SavedConnectionRead(NmSnapshot& snapshot, const QString& path, const SavedConnection& saved);
void SavedConnectionGone(NmSnapshot& snapshot, const QString& path);

// Which of the devices (in NetworkManager's order, each with its Device interface's properties, or none
// where they could not be read) k9172nm serves: the one of that interface name, or with none given the
// first Wi-Fi device NetworkManager manages.
std::optional<size_t> ChooseDevice(const std::vector<std::optional<QVariantMap>>& devices,
                                   const QString& interfaceName);

} // namespace nm
