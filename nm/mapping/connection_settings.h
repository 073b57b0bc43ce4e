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
// Whether the parameters ask for WEP (never together with WPA: a WPA profile downloads WEP off).
bool WepOn(const driverside::DriverParameters& parameters);
// Whether the activation carries a key that can prove wrong (WEP or a WPA passphrase): NetworkManager's
// failure for want of secrets is then the key error.
bool CarriesKey(const driverside::DriverParameters& parameters);
// 802-11-wireless-security.key-mgmt for a WPA mode: "wpa-psk" for WPA2 and for WPA2/WPA3 (NetworkManager
// joins a transition network with it), "sae" for WPA3.
const char* WpaKeyMgmt(const driverside::DriverParameters& parameters);
// The key that goes with WepKeyID (WEP2's key for index 4 or WepControl bit 2).
const std::vector<uint8_t>& TransmitKey(const driverside::DriverParameters& parameters);

// Why NetworkManager could not use these parameters (a key that is not 40 or 104 bits, a WPA passphrase that
// is not 8 to 63 printable characters or 64 hexadecimal digits, WPA in Ad-Hoc mode, an Ad-Hoc channel outside
// the region's 2.4 GHz channels); empty when it can. Such settings are never sent.
std::string UnusableReason(const driverside::DriverParameters& parameters, uint16_t region);

// Whether a saved connection is the one k9172nm made for this SSID: this user's own ("K9172A " id,
// connection.permissions naming the user) with the SSID's bytes.
bool IsOwnConnection(const SavedConnection& saved, const std::vector<uint8_t>& ssid, const std::string& user);

// Whether an access point is one the parameters can join: Ad-Hoc cell or access point as the network type
// asks, unencrypted for an open profile, WEP (privacy without WPA) for a WEP profile, RSN with the key
// management the WPA mode offers for a WPA profile.
bool FitsProfile(const AccessPoint& ap, const driverside::DriverParameters& parameters);

// The connection for the parameters, for this user only (connection.permissions "user:NAME"). An Ad-Hoc
// cell has no DHCP server as a rule: its addresses are link-local, IPv4 and IPv6.
ConnectionSettings MakeConnectionSettings(const driverside::DriverParameters& parameters,
                                          const std::string& user);
// The settings as JSON for logs and `k9172nm status`, every secret shown as "<hidden>".
nlohmann::json DescribeSettings(const ConnectionSettings& settings);

// What Update changes in the own connection's current settings: only the keys k9172nm owns (the id, type
// and permissions, the SSID, mode, band, channel and power saving, the whole security section, and the
// addressing methods where they are still the defaults of the other network type). Everything else the
// user or NetworkManager added (hidden, interface-name, addresses, DNS, autoconnect) stays.
struct SettingsUpdate
{
    ConnectionSettings set;                                       // written over the current values
    std::vector<std::pair<std::string, std::string>> removedKeys; // section, key
    std::vector<std::string> removedSections;                     // removed before set is written
};
// current: the connection's settings as GetSettings gives them (values of other types may be left out).
SettingsUpdate UpdateOwnConnection(const ConnectionSettings& current, const ConnectionSettings& made);

enum class ApplyKind {
    Nothing,       // no network named (empty or "ANY"): NetworkManager keeps its own choice
    Refuse,        // settings NetworkManager cannot use, an open profile for a WPA network, or a WPA profile
                   // for a network that does not offer its key management: no join
    ActivateSaved, // an open profile for a network the desktop saved with WPA: that connection, as it is
    Create,        // AddAndActivateConnection
    Update,        // Update, then ActivateConnection
};

// The connection state of a refused join, as the adapter reports it: "authentication refused" for an open
// profile of a network that asks for WPA or a WPA profile of a network without its key management, "join
// refused" for every other refusal.
constexpr uint16_t kRefusedJoinState = 5;
constexpr uint16_t kJoinRefusedState = 2;

struct ApplyPlan
{
    ApplyKind kind = ApplyKind::Nothing;
    std::string connection;        // the saved connection to update or activate
    std::string accessPoint = "/"; // the specific object: the strongest access point that fits, or none
    ConnectionSettings settings;   // for Create and Update
    std::string reason;            // for Refuse: why
    uint16_t refusedState = 0;     // for Refuse: the connection state it shows
};

ApplyPlan PlanApply(const driverside::DriverParameters& parameters, const NmSnapshot& snapshot,
                    const std::string& user, uint16_t region);

} // namespace nm
