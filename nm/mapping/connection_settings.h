#pragma once
// The download, turned into the NetworkManager connection k9172nm makes for it, and the choice of what
// CMD_APPLY asks of NetworkManager.

#include "driverside/startup_parameters.h"
#include "nm/mapping/nm_values.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace nm {

// One setting value in the D-Bus type NetworkManager expects for it.
struct SettingValue
{
    enum class Kind { Text, Bytes, UInt, TextList };
    Kind kind = Kind::Text;
    std::string text;
    std::vector<uint8_t> bytes;
    uint32_t number = 0;
    std::vector<std::string> list;
    bool secret = false; // never written to a log or shown

    bool operator==(const SettingValue&) const = default;
};
using SettingsSection = std::map<std::string, SettingValue>;
using ConnectionSettings = std::map<std::string, SettingsSection>;

constexpr const char* kConnectionPrefix = "K9172A ";
// NM_SETTING_WIRELESS_POWERSAVE_DISABLE and _ENABLE.
constexpr uint32_t kPowersaveDisable = 2;
constexpr uint32_t kPowersaveEnable = 3;
// NM_WEP_KEY_TYPE_KEY: a 40- or 104-bit key as hexadecimal digits (or 5 or 13 ASCII characters).
constexpr uint32_t kWepKeyTypeKey = 1;

// "K9172A " and the SSID (bytes that are not UTF-8 shown as replacement characters).
std::string OwnConnectionId(const std::string& ssid);
// The key as wep-keyN takes it: hexadecimal digits of its bytes.
std::string WepKeyText(const std::vector<uint8_t>& key);
// Whether the parameters ask for WEP.
bool WepOn(const driverside::DriverParameters& parameters);
// The key that goes with WepKeyID (WEP2's key, for index 4, is the only one NetworkManager cannot take).
const std::vector<uint8_t>& TransmitKey(const driverside::DriverParameters& parameters);

// The connection for the parameters, for this user only (connection.permissions "user:NAME").
ConnectionSettings MakeConnectionSettings(const driverside::DriverParameters& parameters,
                                          const std::string& user);
// The settings as JSON for logs and `k9172nm status`, every secret shown as "<hidden>".
nlohmann::json DescribeSettings(const ConnectionSettings& settings);

enum class ApplyKind {
    Nothing,       // no network named (empty or "ANY"): NetworkManager keeps its own choice
    Refuse,        // an open profile for a network that asks for WPA: no join
    ActivateSaved, // an open profile for a network the desktop saved with WPA: that connection, as it is
    Create,        // AddAndActivateConnection
    Update,        // Update, then ActivateConnection
};

struct ApplyPlan
{
    ApplyKind kind = ApplyKind::Nothing;
    std::string connection;        // the saved connection to update or activate
    std::string accessPoint = "/"; // the specific object: the strongest access point of the SSID
    ConnectionSettings settings;   // for Create and Update
};

ApplyPlan PlanApply(const driverside::DriverParameters& parameters, const NmSnapshot& snapshot,
                    const std::string& user);

} // namespace nm
