/*
 * Fills a DriverParameters from the adapter's registry key and lets callers reach its 16-bit
 * fields by command code. ReadStartupParameters starts from the struct's defaults and overwrites a
 * field only when its value could be read. Numbers are stored as text and pass through ReadNumber,
 * while the keys and the passphrase are taken over as raw bytes. The WPA helpers judge and reset
 * the two WPA fields without touching the rest.
 */
#include "driverside/startup_parameters.h"

#include "driver/driver_commands.h"
#include "driverside/device_registration.h"
#include "platform/registry.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace driverside {
namespace {

using platform::Hive;

constexpr size_t kMaxValueBytes = 512;

std::optional<std::vector<uint8_t>> ReadBytes(Hive& hive, const std::string& key, const char* name)
{
    auto value = hive.readValue(key, name);
    // An oversized value is treated like a missing one, so the caller keeps its default; exactly
    // 512 bytes is still accepted.
    if (!value || value->data.size() > kMaxValueBytes)
        return std::nullopt;
    return value->data;
}

// Numbers are decimal texts: leading blanks and a sign, digits up to the first other character.
std::optional<uint16_t> ReadNumber(Hive& hive, const std::string& key, const char* name)
{
    auto bytes = ReadBytes(hive, key, name);
    if (!bytes)
        return std::nullopt;
    // The copy ends at the first zero byte and gives strtol the terminator that the stored bytes
    // may lack. An empty or non-numeric value yields 0, which counts as read and replaces the
    // default. The cast keeps the low 16 bits: "65537" gives 1.
    const std::string text(bytes->begin(), std::find(bytes->begin(), bytes->end(), 0));
    return static_cast<uint16_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

// The pointer leads into p itself, so a write through it changes p directly, and it is valid only
// as long as p is.
uint16_t* U16Parameter(DriverParameters& p, uint32_t code)
{
    using namespace driver;
    switch (code) {
    case CMD_NETWORK_TYPE:
        return &p.networkType;
    case CMD_CHANNEL:
        return &p.channel;
    case CMD_TX_RATE:
        return &p.txRate;
    case CMD_PS_MODE:
        return &p.psMode;
    case CMD_PS_LEVEL:
        return &p.psLevel;
    case CMD_FRAG_THRESHOLD:
        return &p.fragThreshold;
    case CMD_RTS_THRESHOLD:
        return &p.rtsThreshold;
    case CMD_ATIM_WINDOW:
        return &p.atimWindow;
    case CMD_BEACON_INTERVAL:
        return &p.beaconInterval;
    case CMD_DATA_RETRY:
        return &p.dataRetry;
    case CMD_RTS_RETRY:
        return &p.rtsRetry;
    case CMD_ANTENNA:
        return &p.antenna;
    case CMD_AUTH_ALGORITHM:
        return &p.authAlgorithm;
    case CMD_WEP_CONTROL:
        return &p.wepControl;
    case CMD_WEP_KEY_ID:
        return &p.wepKeyId;
    case CMD_KEY_INFO:
        return &p.keyInfo;
    case CMD_WPA_MODE:
        return &p.wpaMode;
    default:
        return nullptr;
    }
}

DriverParameters ReadStartupParameters()
{
    DriverParameters p;
    Hive& hive = platform::GetHive(platform::RootKey::LocalMachine);
    const std::string key = ParameterKey();
    // Cut at the first zero byte. A value that is present but empty gives an empty name, not the
    // default "ANY".
    if (auto ssid = ReadBytes(hive, key, "SSID"))
        p.ssid.assign(ssid->begin(), std::find(ssid->begin(), ssid->end(), 0));
    // The texts are the value names looked up in the key, so their spelling must stay as it is
    // even where it differs from the field's name.
    const std::pair<const char*, uint16_t DriverParameters::*> numbers[] = {
        {"NetworkType", &DriverParameters::networkType},
        {"Channel", &DriverParameters::channel},
        {"TxRate", &DriverParameters::txRate},
        {"AntennaDvsity", &DriverParameters::antenna},
        {"AtimWindow", &DriverParameters::atimWindow},
        {"BeaconInterval", &DriverParameters::beaconInterval},
        {"DataRetry", &DriverParameters::dataRetry},
        {"FragThreshold", &DriverParameters::fragThreshold},
        {"RTSThreshold", &DriverParameters::rtsThreshold},
        {"RtsRetry", &DriverParameters::rtsRetry},
        {"PSMode", &DriverParameters::psMode},
        {"PSLevel", &DriverParameters::psLevel},
        {"WepControl", &DriverParameters::wepControl},
        {"AuthAlgorithm", &DriverParameters::authAlgorithm},
        {"WepKeyID", &DriverParameters::wepKeyId},
        {"KeyInfo", &DriverParameters::keyInfo},
    };
    for (const auto& [name, field] : numbers) {
        if (auto value = ReadNumber(hive, key, name))
            p.*field = *value;
    }
    const char* keyNames[] = {"Key1", "Key2", "Key3", "Key4"};
    for (size_t i = 0; i < 4; ++i) {
        // Key1 lands in keys[0]. The bytes are kept whole, zero bytes included, since a key may
        // contain them.
        if (auto bytes = ReadBytes(hive, key, keyNames[i]))
            p.keys[i] = *bytes;
    }
    if (auto bytes = ReadBytes(hive, key, "Wep2key"))
        p.wep2Key = *bytes;
    // The utility writes these only for a WPA profile.
    if (auto value = ReadNumber(hive, key, "WpaMode"))
        p.wpaMode = *value;
    if (auto bytes = ReadBytes(hive, key, "WpaPassphrase"))
        p.wpaPassphrase = *bytes;
    return p;
}

bool WpaOn(const DriverParameters& parameters)
{
    // The mode is stored unchecked, so a number outside the known range ends up here and counts as
    // WPA off.
    return parameters.wpaMode > 0 && parameters.wpaMode < driver::kWpaModeChoices;
}

void ForgetApplyOnlyValues(DriverParameters& collected)
{
    // Both go back to their defaults; the other collected values stay for the next apply.
    collected.wpaMode = 0;
    collected.wpaPassphrase.clear();
}

} // namespace driverside
