/*
 * Decides what an apply asks of NetworkManager and builds the settings for it. PlanApply tests the
 * parameters by themselves first, then against the access points in the snapshot, then against the
 * saved connections, and returns at the first test that settles the matter. What passes them gets
 * settings from MakeConnectionSettings, for a new connection or for the one IsOwnConnection
 * recognises. UpdateOwnConnection compares such settings with a connection's current ones and
 * lists what to write and what to remove. The functions keep no state between calls.
 */
#include "nm/mapping/connection_settings.h"

#include "driver/driver_commands.h"
#include "driver/survey_network.h"
#include "driver/wpa_passphrase.h"
#include "driverside/control_channel.h"
#include "nm/mapping/setting_names.h"
#include "nm/mapping/value_mapping.h"
#include "platform/byte_order.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace nm {
namespace {

using driverside::DriverParameters;
using Kind = SettingValue::Kind;

SettingValue Text(const std::string& text, bool secret = false)
{
    SettingValue value;
    value.text = text;
    value.secret = secret;
    return value;
}

SettingValue UInt(uint32_t number)
{
    SettingValue value;
    value.kind = Kind::UInt;
    value.number = number;
    return value;
}

SettingValue Bytes(const std::string& bytes)
{
    SettingValue value;
    value.kind = Kind::Bytes;
    value.bytes.assign(bytes.begin(), bytes.end());
    return value;
}

SettingValue TextList(std::vector<std::string> list)
{
    SettingValue value;
    value.kind = Kind::TextList;
    value.list = std::move(list);
    return value;
}

// Static WEP ("none") and a connection without a security section (empty) give false, so PlanApply
// does not take them for WPA.
bool IsKeyMgmtWpa(const std::string& keyMgmt)
{
    return keyMgmt == "wpa-psk" || keyMgmt == "sae" || keyMgmt == "wpa-eap" ||
           keyMgmt == "wpa-eap-suite-b-192" || keyMgmt == "owe";
}

// The keys k9172nm owns besides the security section, which it owns whole.
constexpr std::pair<const char*, const char*> kOwnedKeys[] = {
    {setting::kConnection, key::kId},          {setting::kConnection, key::kType},
    {setting::kConnection, key::kPermissions}, {setting::kWireless, key::kSsid},
    {setting::kWireless, key::kMode},          {setting::kWireless, key::kBand},
    {setting::kWireless, key::kChannel},       {setting::kWireless, key::kPowersave},
};
constexpr const char* kSecuritySection = setting::kSecurity;
constexpr const char* kAddressingSections[] = {setting::kIpv4, setting::kIpv6};
constexpr const char* kAutomatic = "auto";
constexpr const char* kLinkLocal = "link-local";

// The RSN key management a WPA mode offers, as the survey record's bits.
uint8_t OfferedRsn(const DriverParameters& p)
{
    switch (static_cast<driver::WpaMode>(p.wpaMode)) {
    case driver::WpaMode::Wpa2Personal:
        return driver::kRsnPsk;
    case driver::WpaMode::Wpa3Personal:
        return driver::kRsnSae;
    case driver::WpaMode::Wpa2Wpa3Personal:
        return driver::kRsnPsk | driver::kRsnSae;
    case driver::WpaMode::None:
        break;
    }
    return 0;
}

// WEP keys NetworkManager takes: 40 and 104 bits.
bool UsableWepKey(const std::vector<uint8_t>& key)
{
    // 5 bytes are 40 bits and 13 are 104; the 24-bit initialisation vector that makes them "64"
    // and "128" bit keys is not counted, so a 16-byte key is refused.
    return key.size() == 5 || key.size() == 13;
}

bool Adhoc(const ConnectionSettings& settings)
{
    const auto wireless = settings.find(setting::kWireless);
    if (wireless == settings.end())
        return false;
    const auto mode = wireless->second.find(key::kMode);
    return mode != wireless->second.end() && mode->second.text == "adhoc";
}

const SettingValue* Find(const ConnectionSettings& settings, const std::string& section,
                         const std::string& key)
{
    const auto found = settings.find(section);
    if (found == settings.end())
        return nullptr;
    const auto value = found->second.find(key);
    return value == found->second.end() ? nullptr : &value->second;
}

} // namespace

std::string OwnConnectionId(const std::string& ssid)
{
    return kConnectionPrefix + driverside::ShownText(ssid);
}

std::string WepKeyText(const std::vector<uint8_t>& key)
{
    return platform::ToHex(key.data(), key.size());
}

bool WepOn(const DriverParameters& p)
{
    // Bit 0 alone switches WEP on: wepControl 3 is on with the WEP2 key, 2 is off.
    return (p.wepControl & 1) != 0;
}

bool CarriesKey(const DriverParameters& p)
{
    return WepOn(p) || driverside::WpaOn(p);
}

const char* WpaKeyMgmt(const DriverParameters& p)
{
    return static_cast<driver::WpaMode>(p.wpaMode) == driver::WpaMode::Wpa3Personal ? "sae" : "wpa-psk";
}

const std::vector<uint8_t>& TransmitKey(const DriverParameters& p)
{
    // The index test also keeps the array index below 4. With wepControl 1 and wepKeyId 2 the
    // answer is keys[2]; with wepControl 3 it is wep2Key whatever the index.
    if ((p.wepControl & 2) != 0 || p.wepKeyId >= 4)
        return p.wep2Key;
    return p.keys[p.wepKeyId];
}

// The first failing test gives the reason. The texts tell a key's length, not its content.
std::string UnusableReason(const DriverParameters& p, uint16_t region)
{
    if (driverside::WpaOn(p)) {
        const std::string_view passphrase(reinterpret_cast<const char*>(p.wpaPassphrase.data()),
                                          p.wpaPassphrase.size());
        if (!driver::WpaPassphraseValid(passphrase))
            return "the WPA passphrase has " + std::to_string(passphrase.size()) +
                   " bytes; NetworkManager takes 8 to 63 printable ASCII characters or 64 hexadecimal digits";
        if (p.networkType == 0)
            return "WPA-Personal is for access points; an Ad-Hoc cell is open or WEP";
    }
    if (WepOn(p) && !UsableWepKey(TransmitKey(p))) {
        const bool wep2 = (p.wepControl & 2) != 0 || p.wepKeyId >= 4;
        return std::string("the ") + (wep2 ? "WEP2 " : "") + "transmit key has " +
               std::to_string(TransmitKey(p).size()) +
               " bytes; NetworkManager takes WEP keys of 5 or 13 bytes";
    }
    // Only an Ad-Hoc cell is checked, since only there does MakeConnectionSettings write the
    // channel.
    if (p.networkType == 0 && !ChannelOfRegion(p.channel, region))
        return "channel " + std::to_string(p.channel) + " is not a 2.4 GHz channel of region " +
               std::to_string(region);
    return {};
}

bool IsOwnConnection(const SavedConnection& saved, const std::vector<uint8_t>& ssid, const std::string& user)
{
    // rfind with position 0 is a starts-with test. The rest of the id is not compared: it is made
    // for display, and replaced bytes could make two SSIDs look alike, so the raw bytes decide.
    if (saved.id.rfind(kConnectionPrefix, 0) != 0 || saved.ssid != ssid)
        return false;
    // NetworkManager gives each entry as "user:NAME:" (the last field reserved); it takes "user:NAME".
    const std::string entry = "user:" + user;
    // Whole entries are compared, so user "a" does not match "user:ab:"; an empty list, which
    // means a connection for all users, gives false.
    return std::any_of(
        saved.permissions.begin(), saved.permissions.end(),
        [&](const std::string& permission) { return permission == entry || permission == entry + ":"; });
}

bool FitsProfile(const AccessPoint& ap, const DriverParameters& p)
{
    const bool adhoc = p.networkType == 0;
    if (ap.mode != (adhoc ? kModeAdhoc : kModeInfrastructure))
        return false;
    // One common bit is enough: WPA2/WPA3 offers both PSK and SAE and so fits an access point with
    // either.
    if (driverside::WpaOn(p))
        return (RsnKeyManagement(ap) & OfferedRsn(p)) != 0;
    // Must come before the privacy test, because WPA networks set the privacy flag too and would
    // pass for WEP.
    if (RequiresWpa(ap))
        return false;
    return ((ap.flags & kApPrivacy) != 0) == WepOn(p);
}

ConnectionSettings MakeConnectionSettings(const DriverParameters& p, const std::string& user)
{
    ConnectionSettings settings;
    settings[setting::kConnection] = {
        {key::kId, Text(OwnConnectionId(p.ssid))},
        {key::kType, Text(setting::kWireless)},
        {key::kPermissions, TextList({"user:" + user})},
    };
    // The reference stays good while sections are added below, as std::map does not move its
    // entries.
    SettingsSection& wireless = settings[setting::kWireless];
    wireless[key::kSsid] = Bytes(p.ssid);
    wireless[key::kPowersave] = UInt(p.psMode != 0 ? kPowersaveEnable : kPowersaveDisable);
    if (p.networkType == 0) {
        wireless[key::kMode] = Text("adhoc");
        wireless[key::kBand] = Text("bg");
        wireless[key::kChannel] = UInt(p.channel);
        for (const char* section : kAddressingSections)
            settings[section][key::kMethod] = Text(kLinkLocal);
    } else {
        wireless[key::kMode] = Text("infrastructure");
    }
    // With neither WEP nor WPA no security section is written, which is how NetworkManager knows
    // an open network.
    if (WepOn(p)) {
        // Must pick the slot by the same test as TransmitKey. wepKeyId 2 with wepControl 1 gives
        // slot 2; the WEP2 key, as with wepKeyId 4, has no slot of its own among 0 to 3 and goes
        // into slot 0.
        const uint32_t index = p.wepKeyId < 4 && (p.wepControl & 2) == 0 ? p.wepKeyId : 0;
        settings[setting::kSecurity] = {
            {key::kKeyMgmt, Text("none")},
            // NetworkManager joins an Ad-Hoc cell only with open system authentication.
            {key::kAuthAlg, Text(p.authAlgorithm == 1 && p.networkType != 0 ? "shared" : "open")},
            {key::kWepTxKeyIdx, UInt(index)},
            {key::kWepKeyType, UInt(kWepKeyTypeKey)},
            {key::kWepKeyPrefix + std::to_string(index), Text(WepKeyText(TransmitKey(p)), true)},
        };
    } else if (driverside::WpaOn(p)) {
        // The passphrase as typed, or the 64 hexadecimal digits of the key, both as psk.
        settings["802-11-wireless-security"] = {
            {"key-mgmt", Text(WpaKeyMgmt(p))},
            {"psk", Text(std::string(p.wpaPassphrase.begin(), p.wpaPassphrase.end()), true)},
        };
    }
    return settings;
}

nlohmann::json DescribeSettings(const ConnectionSettings& settings)
{
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [section, values] : settings) {
        for (const auto& [name, value] : values) {
            nlohmann::json& slot = out[section][name];
            // Tested before the kind, so a secret of any kind stays out of the JSON.
            if (value.secret) {
                slot = "<hidden>";
                continue;
            }
            switch (value.kind) {
            case Kind::Text:
                slot = driverside::ShownText(value.text);
                break;
            case Kind::Bytes:
                slot = platform::ToHex(value.bytes.data(), value.bytes.size());
                break;
            case Kind::UInt:
                slot = value.number;
                break;
            case Kind::TextList:
                slot = value.list;
                break;
            }
        }
    }
    return out;
}

SettingsUpdate UpdateOwnConnection(const ConnectionSettings& current, const ConnectionSettings& made)
{
    SettingsUpdate update;
    for (const auto& [section, key] : kOwnedKeys) {
        // A key the new settings lack is removed if the connection has it: going from Ad-Hoc to
        // infrastructure drops band and channel, which would otherwise still tie the connection to
        // the old channel.
        if (const SettingValue* value = Find(made, section, key))
            update.set[section][key] = *value;
        else if (Find(current, section, key))
            update.removedKeys.emplace_back(section, key);
    }
    // Removed whole and then rewritten, so that an old WEP key does not stay beside a new psk. An
    // open profile leaves just the removal.
    if (current.count(kSecuritySection))
        update.removedSections.emplace_back(kSecuritySection);
    if (const auto security = made.find(kSecuritySection); security != made.end())
        update.set[kSecuritySection] = security->second;
    // The addressing of the other network type's default is replaced; a method the user chose stays.
    const bool adhoc = Adhoc(made);
    for (const char* section : kAddressingSections) {
        const SettingValue* method = Find(current, section, key::kMethod);
        // A missing method counts as automatic. Going to Ad-Hoc turns "auto" into "link-local" and
        // going back reverses it, while "manual" matches neither case and is kept.
        const std::string now = method ? method->text : kAutomatic;
        if (adhoc && now == kAutomatic)
            update.set[section][key::kMethod] = Text(kLinkLocal);
        else if (!adhoc && now == kLinkLocal)
            update.set[section][key::kMethod] = Text(kAutomatic);
    }
    return update;
}

ApplyPlan PlanApply(const DriverParameters& p, const NmSnapshot& snapshot, const std::string& user,
                    uint16_t region)
{
    ApplyPlan plan;
    if (p.ssid.empty() || p.ssid == "ANY")
        return plan;
    plan.reason = UnusableReason(p, region);
    if (!plan.reason.empty()) {
        plan.kind = ApplyKind::Refuse;
        plan.refusedState = kJoinRefusedState;
        return plan;
    }
    const std::vector<uint8_t> ssid(p.ssid.begin(), p.ssid.end());
    // strongest is the best signal with this SSID whatever its security, fitting the best one the
    // profile can join. For an open profile with a WPA access point at 80 and an open one at 60,
    // strongest is the first and fitting the second. Equal strengths keep the one listed earlier.
    const AccessPoint* strongest = nullptr;
    std::string strongestPath = "/";
    const AccessPoint* fitting = nullptr;
    if (snapshot.device) {
        for (const ListedAccessPoint& listed : snapshot.device->accessPoints) {
            const AccessPoint* ap = listed.properties ? &*listed.properties : nullptr;
            if (!ap || ap->ssid != ssid)
                continue;
            if (!strongest || ap->strength > strongest->strength) {
                strongest = ap;
                strongestPath = listed.path;
            }
            if (FitsProfile(*ap, p) && (!fitting || ap->strength > fitting->strength)) {
                fitting = ap;
                plan.accessPoint = listed.path;
            }
        }
    }
    // Refused only when the network is in sight: without a listed access point of that SSID the
    // plan goes on with "/", which names no access point.
    if (driverside::WpaOn(p) && !fitting && strongest) {
        plan.kind = ApplyKind::Refuse;
        const char* kind = p.wpaMode == 2 ? "WPA3" : p.wpaMode == 3 ? "WPA2/WPA3" : "WPA2";
        plan.reason =
            std::string("a ") + kind + " profile for a network that does not offer its key management";
        plan.refusedState = kRefusedJoinState;
        return plan;
    }
    // Comes before the refusal below, so an open profile can still use a WPA network that is
    // already saved. The first match in object path order wins.
    if (!CarriesKey(p)) {
        for (const auto& [path, saved] : snapshot.savedConnections) {
            if (!IsOwnConnection(saved, ssid, user) && saved.ssid == ssid && IsKeyMgmtWpa(saved.keyMgmt)) {
                plan.kind = ApplyKind::ActivateSaved;
                // The access point is set anew as well, since the loop may have stored an open
                // one, which would not go with a WPA connection.
                plan.connection = path;
                // NetworkManager checks the saved connection's own security against the access point.
                plan.accessPoint = strongest && RequiresWpa(*strongest) ? strongestPath : "/";
                return plan;
            }
        }
        if (!fitting && strongest && RequiresWpa(*strongest)) {
            plan.kind = ApplyKind::Refuse;
            plan.reason = "an unencrypted profile for a network that asks for WPA";
            plan.refusedState = kRefusedJoinState;
            plan.accessPoint = "/";
            return plan;
        }
    }
    plan.settings = MakeConnectionSettings(p, user);
    plan.kind = ApplyKind::Create;
    // Create stands unless an own connection exists; updating that one keeps repeated applies from
    // piling up copies.
    for (const auto& [path, saved] : snapshot.savedConnections) {
        if (IsOwnConnection(saved, ssid, user)) {
            plan.kind = ApplyKind::Update;
            plan.connection = path;
            break;
        }
    }
    return plan;
}

} // namespace nm
