#pragma once
// NetworkManager's state as k9172nm keeps it: plain values, filled by the D-Bus client from NetworkManager's
// properties and signals, read by the mapping to answer the command catalogue.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nm {

// NMDeviceState.
enum DeviceState : uint32_t {
    kDeviceUnknown = 0,
    kDeviceUnmanaged = 10,
    kDeviceUnavailable = 20,
    kDeviceDisconnected = 30,
    kDevicePrepare = 40,
    kDeviceConfig = 50,
    kDeviceNeedAuth = 60,
    kDeviceIpConfig = 70,
    kDeviceIpCheck = 80,
    kDeviceSecondaries = 90,
    kDeviceActivated = 100,
    kDeviceDeactivating = 110,
    kDeviceFailed = 120,
};

// NMDeviceStateReason, the ones the mapping tells apart.
enum DeviceStateReason : uint32_t {
    kReasonConfigFailed = 4,
    kReasonIpConfigUnavailable = 5,
    kReasonIpConfigExpired = 6,
    kReasonNoSecrets = 7,
    kReasonSupplicantDisconnect = 8,
    kReasonSupplicantConfigFailed = 9,
    kReasonSupplicantFailed = 10,
    kReasonSupplicantTimeout = 11,
    kReasonSsidNotFound = 53,
};

// NM80211Mode.
enum WifiMode : uint32_t {
    kModeUnknown = 0,
    kModeAdhoc = 1,
    kModeInfrastructure = 2,
    kModeAp = 3,
    kModeMesh = 4
};

// NM80211ApFlags and NM80211ApSecurityFlags, as far as the mapping needs them.
constexpr uint32_t kApPrivacy = 0x1;
constexpr uint32_t kKeyMgmtPsk = 0x100;
constexpr uint32_t kKeyMgmt8021x = 0x200;
constexpr uint32_t kKeyMgmtSae = 0x400;

constexpr uint32_t kDeviceTypeWifi = 2;

struct AccessPoint
{
    std::vector<uint8_t> ssid;
    std::string hwAddress;
    uint32_t frequency = 0; // MHz
    uint32_t mode = kModeUnknown;
    uint32_t flags = 0;
    uint32_t wpaFlags = 0;
    uint32_t rsnFlags = 0;
    uint32_t strength = 0; // 0-100, as NetworkManager says; anything else is clamped
};

// One of the device's access points: listed as soon as NetworkManager names it, its properties once they
// have come.
struct ListedAccessPoint
{
    std::string path;
    std::optional<AccessPoint> properties;
};

// The device's active connection: its object, its settings object and its access point.
struct ActiveConnection
{
    std::string path; // empty: none
    std::string settings;
    std::string specificObject; // the access point, where the device names none
};

struct WifiDevice
{
    std::string path;
    std::string interface;
    std::string hwAddress;
    std::string permHwAddress;
    std::string driverVersion;
    std::string firmwareVersion;
    uint32_t state = kDeviceUnknown;
    uint32_t stateReason = 0;
    uint32_t mode = kModeUnknown;
    uint32_t bitrate = 0;    // kbit/s
    int64_t lastScanMs = -1; // LastScan: CLOCK_BOOTTIME in milliseconds, -1 before the first scan
    std::string activeAccessPoint;
    ActiveConnection active;
    std::vector<ListedAccessPoint> accessPoints; // in NetworkManager's order
};

// The listed access point's properties, if they have come.
const AccessPoint* FindAccessPoint(const WifiDevice& device, const std::string& path);

// A connection profile saved in NetworkManager, as its settings (never its secrets) describe it.
struct SavedConnection
{
    std::string id;
    std::string uuid;
    std::vector<uint8_t> ssid;
    std::string keyMgmt; // 802-11-wireless-security.key-mgmt, empty without a security section
    std::vector<std::string> permissions; // connection.permissions: "user:NAME:" for a private one
};

struct NmSnapshot
{
    bool present = false; // NetworkManager owns its bus name
    bool wirelessEnabled = false;
    bool wirelessHardwareEnabled = true;
    // NetworkManager's answer for org.freedesktop.NetworkManager.enable-disable-wifi for this user: "yes",
    // "no", "auth", or empty while unknown.
    std::string radioPermission;
    std::optional<WifiDevice> device;
    std::map<std::string, SavedConnection> savedConnections; // by object path
};

} // namespace nm
