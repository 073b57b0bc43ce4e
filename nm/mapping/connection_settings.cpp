#include "nm/mapping/connection_settings.h"

#include "nm/mapping/value_mapping.h"
#include "platform/byte_order.h"

#include <nlohmann/json.hpp>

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

bool IsKeyMgmtWpa(const std::string& keyMgmt)
{
    return keyMgmt == "wpa-psk" || keyMgmt == "sae" || keyMgmt == "wpa-eap" ||
           keyMgmt == "wpa-eap-suite-b-192" || keyMgmt == "owe";
}

// Valid UTF-8 as it is; every byte of an invalid sequence as U+FFFD.
std::string ShowableText(const std::string& bytes)
{
    return nlohmann::json(bytes).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string OwnConnectionId(const std::string& ssid)
{
    const std::string quoted = ShowableText(ssid);
    return kConnectionPrefix + nlohmann::json::parse(quoted).get<std::string>();
}

std::string WepKeyText(const std::vector<uint8_t>& key)
{
    return platform::ToHex(key.data(), key.size());
}

bool WepOn(const DriverParameters& p)
{
    return (p.wepControl & 1) != 0;
}

const std::vector<uint8_t>& TransmitKey(const DriverParameters& p)
{
    if ((p.wepControl & 2) != 0 || p.wepKeyId >= 4)
        return p.wep2Key;
    return p.keys[p.wepKeyId];
}

ConnectionSettings MakeConnectionSettings(const DriverParameters& p, const std::string& user)
{
    ConnectionSettings settings;
    settings["connection"] = {
        {"id", Text(OwnConnectionId(p.ssid))},
        {"type", Text("802-11-wireless")},
        {"permissions", TextList({"user:" + user})},
    };
    SettingsSection& wireless = settings["802-11-wireless"];
    wireless["ssid"] = Bytes(p.ssid);
    wireless["powersave"] = UInt(p.psMode != 0 ? kPowersaveEnable : kPowersaveDisable);
    if (p.networkType == 0) {
        wireless["mode"] = Text("adhoc");
        wireless["band"] = Text("bg");
        wireless["channel"] = UInt(p.channel & 0xff);
    } else {
        wireless["mode"] = Text("infrastructure");
    }
    if (WepOn(p)) {
        const uint32_t index = p.wepKeyId < 4 && (p.wepControl & 2) == 0 ? p.wepKeyId : 0;
        settings["802-11-wireless-security"] = {
            {"key-mgmt", Text("none")},
            {"auth-alg", Text(p.authAlgorithm == 1 ? "shared" : "open")},
            {"wep-tx-keyidx", UInt(index)},
            {"wep-key-type", UInt(kWepKeyTypeKey)},
            {"wep-key" + std::to_string(index), Text(WepKeyText(TransmitKey(p)), true)},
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
            if (value.secret) {
                slot = "<hidden>";
                continue;
            }
            switch (value.kind) {
            case Kind::Text:
                slot = nlohmann::json::parse(ShowableText(value.text));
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

ApplyPlan PlanApply(const DriverParameters& p, const NmSnapshot& snapshot, const std::string& user)
{
    ApplyPlan plan;
    if (p.ssid.empty() || p.ssid == "ANY")
        return plan;
    const std::vector<uint8_t> ssid(p.ssid.begin(), p.ssid.end());
    const AccessPoint* strongest = nullptr;
    if (snapshot.device) {
        for (const std::string& path : snapshot.device->accessPoints) {
            const auto ap = snapshot.accessPoints.find(path);
            if (ap == snapshot.accessPoints.end() || ap->second.ssid != ssid)
                continue;
            if (!strongest || ap->second.strength > strongest->strength) {
                strongest = &ap->second;
                plan.accessPoint = path;
            }
        }
    }
    const std::string ownId = OwnConnectionId(p.ssid);
    if (!WepOn(p)) {
        for (const auto& [path, saved] : snapshot.savedConnections) {
            if (saved.id != ownId && saved.ssid == ssid && IsKeyMgmtWpa(saved.keyMgmt)) {
                plan.kind = ApplyKind::ActivateSaved;
                plan.connection = path;
                return plan;
            }
        }
        if (strongest && RequiresWpa(*strongest)) {
            plan.kind = ApplyKind::Refuse;
            return plan;
        }
    }
    plan.settings = MakeConnectionSettings(p, user);
    plan.kind = ApplyKind::Create;
    for (const auto& [path, saved] : snapshot.savedConnections) {
        if (saved.id == ownId) {
            plan.kind = ApplyKind::Update;
            plan.connection = path;
            break;
        }
    }
    return plan;
}

} // namespace nm
