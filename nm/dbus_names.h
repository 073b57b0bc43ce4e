/*
 * Holds the names as constants, so that a misspelt one fails to compile, where a misspelt literal
 * would fail only at run time. Methods, signals and properties have namespaces of their own, but a
 * constant does not carry the interface it belongs to: the caller pairs it with the right
 * interface and object path. Each constant is a view of a string literal, which lives as long as
 * the program.
 */
#pragma once
// NetworkManager's D-Bus names as k9172nm uses them: the service, its objects, interfaces, methods,
// properties and signals.

#include <QLatin1String>

namespace nm::dbus {

inline constexpr QLatin1String kService("org.freedesktop.NetworkManager");
inline constexpr QLatin1String kManagerPath("/org/freedesktop/NetworkManager");
inline constexpr QLatin1String kSettingsPath("/org/freedesktop/NetworkManager/Settings");
// The object path NetworkManager gives for "none".
inline constexpr QLatin1String kNoObject("/");

// The same text as kService, but in another role: this one names the interface of the object at
// kManagerPath.
inline constexpr QLatin1String kManagerInterface("org.freedesktop.NetworkManager");
inline constexpr QLatin1String kDeviceInterface("org.freedesktop.NetworkManager.Device");
inline constexpr QLatin1String kWirelessInterface("org.freedesktop.NetworkManager.Device.Wireless");
inline constexpr QLatin1String kAccessPointInterface("org.freedesktop.NetworkManager.AccessPoint");
inline constexpr QLatin1String kSettingsInterface("org.freedesktop.NetworkManager.Settings");
inline constexpr QLatin1String kConnectionInterface("org.freedesktop.NetworkManager.Settings.Connection");
inline constexpr QLatin1String kActiveInterface("org.freedesktop.NetworkManager.Connection.Active");
// The standard D-Bus interface, not one of NetworkManager's own: GetAll, Set and PropertiesChanged
// belong to it, whichever object they concern.
inline constexpr QLatin1String kPropertiesInterface("org.freedesktop.DBus.Properties");

// The permission GetPermissions answers for switching Wi-Fi.
inline constexpr QLatin1String kRadioPermission("org.freedesktop.NetworkManager.enable-disable-wifi");

namespace method {
// Takes the name of the interface whose properties are wanted as its argument, and so does Set as
// its first.
inline constexpr QLatin1String kGetAll("GetAll");
inline constexpr QLatin1String kSet("Set");
inline constexpr QLatin1String kGetDevices("GetDevices");
inline constexpr QLatin1String kGetPermissions("GetPermissions");
inline constexpr QLatin1String kListConnections("ListConnections");
inline constexpr QLatin1String kGetSettings("GetSettings");
// Replaces the whole connection, while GetSettings returns it without its secrets: writing back
// just what was read does not carry the keys along.
inline constexpr QLatin1String kUpdate("Update");
// Returns before the scan is finished; a change of LastScan tells that it ended.
inline constexpr QLatin1String kRequestScan("RequestScan");
inline constexpr QLatin1String kActivateConnection("ActivateConnection");
inline constexpr QLatin1String kAddAndActivateConnection("AddAndActivateConnection");
} // namespace method

namespace sig {
// Its first argument names the interface that changed, which a handler needs because one object
// can have several.
inline constexpr QLatin1String kPropertiesChanged("PropertiesChanged");
// More than one interface has a signal of this name, with different arguments, so a subscription
// must name the interface too.
inline constexpr QLatin1String kStateChanged("StateChanged");
inline constexpr QLatin1String kAccessPointAdded("AccessPointAdded");
inline constexpr QLatin1String kAccessPointRemoved("AccessPointRemoved");
inline constexpr QLatin1String kDeviceAdded("DeviceAdded");
inline constexpr QLatin1String kDeviceRemoved("DeviceRemoved");
// Carries no permissions itself: GetPermissions has to be asked again.
inline constexpr QLatin1String kCheckPermissions("CheckPermissions");
inline constexpr QLatin1String kNewConnection("NewConnection");
inline constexpr QLatin1String kConnectionRemoved("ConnectionRemoved");
inline constexpr QLatin1String kUpdated("Updated");
} // namespace sig

namespace property {
// org.freedesktop.NetworkManager
inline constexpr QLatin1String kWirelessEnabled("WirelessEnabled");
inline constexpr QLatin1String kWirelessHardwareEnabled("WirelessHardwareEnabled");
// ...Settings
inline constexpr QLatin1String kConnections("Connections");
// ...Device
inline constexpr QLatin1String kDeviceType("DeviceType");
inline constexpr QLatin1String kManaged("Managed");
// The network interface's name, such as "wlan0", not a D-Bus interface.
inline constexpr QLatin1String kInterface("Interface");
inline constexpr QLatin1String kDriverVersion("DriverVersion");
inline constexpr QLatin1String kFirmwareVersion("FirmwareVersion");
// An object path, equal to kNoObject while nothing is active on the device.
inline constexpr QLatin1String kActiveConnection("ActiveConnection");
inline constexpr QLatin1String kState("State");
inline constexpr QLatin1String kStateReason("StateReason");
// ...Device.Wireless (HwAddress also of the access point)
inline constexpr QLatin1String kHwAddress("HwAddress");
inline constexpr QLatin1String kPermHwAddress("PermHwAddress");
inline constexpr QLatin1String kMode("Mode");
inline constexpr QLatin1String kBitrate("Bitrate");
inline constexpr QLatin1String kLastScan("LastScan");
inline constexpr QLatin1String kActiveAccessPoint("ActiveAccessPoint");
inline constexpr QLatin1String kAccessPoints("AccessPoints");
// ...AccessPoint
inline constexpr QLatin1String kSsid("Ssid");
inline constexpr QLatin1String kFrequency("Frequency");
// An open network and a WEP one can both have 0 in WpaFlags and RsnFlags; the privacy bit here
// tells them apart.
inline constexpr QLatin1String kFlags("Flags");
inline constexpr QLatin1String kWpaFlags("WpaFlags");
inline constexpr QLatin1String kRsnFlags("RsnFlags");
inline constexpr QLatin1String kStrength("Strength");
// ...Connection.Active
inline constexpr QLatin1String kConnection("Connection");
// For a Wi-Fi connection, the path of the access point it uses.
inline constexpr QLatin1String kSpecificObject("SpecificObject");
} // namespace property

} // namespace nm::dbus
