#include "profiles/driver_parameters.h"

#include "driver/adapter_discovery.h"
#include "platform/byte_order.h"
#include "platform/os_version_code.h"
#include "platform/registry.h"
#include "profiles/profile_store.h"
#include "profiles/profile_values.h"
#include "profiles/wpa_rules.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>

namespace profiles {
namespace {

using platform::KeyAccess;
using platform::RegKey;
using platform::RegResult;
using platform::RegType;
using platform::RootKey;

int ConRateToTxRate(int rate)
{
    switch (rate) {
    case 0:
        return 15;
    case 3:
        return 4;
    case 4:
        return 8;
    default:
        return rate;
    }
}

int Unchanged(int value)
{
    return value;
}

// One number of the profile carried into the key and the record, in the order the driver's key receives them.
// A value that picks an item of a list (choices > 0) reads as its new-profile default when it is missing or
// names no item, as the Configuration page loads it (its readDefault is not used): the driver never receives
// a choice that does not exist.
struct NumberRow
{
    const char* profileValue;
    int readDefault;
    const char* keyValue;
    uint16_t AdapterSettings::*field;
    int (*convert)(int);
    int choices = 0;
};

constexpr NumberRow kApplyNumbers[] = {
    {"NetworkType", 0, "NetworkType", &AdapterSettings::NetworkType, Unchanged, kNetworkTypeChoices},
    {"ChanSel", 1, "Channel", &AdapterSettings::Channel, Unchanged},
    {"ConRate", 0, "TxRate", &AdapterSettings::TxRate, ConRateToTxRate, kRateIndexChoices},
};

constexpr NumberRow kApplyTuning[] = {
    {"Antenna", 1, "AntennaDvsity", &AdapterSettings::AntennaDvsity, Unchanged},
    {"Atim", 0, "AtimWindow", &AdapterSettings::AtimWindow, Unchanged},
    {"Beacon", 0, "BeaconInterval", &AdapterSettings::BeaconInterval, Unchanged},
    {"DataRetry", 0, "DataRetry", &AdapterSettings::DataRetry, Unchanged},
    {"RTSRetry", 0, "RtsRetry", &AdapterSettings::RtsRetry, Unchanged},
    {"FragThreshold", 0, "FragThreshold", &AdapterSettings::FragThreshold, Unchanged},
    {"RTSThreshold", 0, "RTSThreshold", &AdapterSettings::RTSThreshold, Unchanged},
    {"EnPowerSave", 0, "PSMode", &AdapterSettings::PSMode, Unchanged},
    {"PsLevel", 0, "PSLevel", &AdapterSettings::PSLevel, Unchanged},
    {"PowerLevel", 0, "Power", &AdapterSettings::Power, Unchanged},
};

// The key values read back, with their fallbacks.
struct LoadRow
{
    const char* keyValue;
    uint16_t AdapterSettings::*field;
    uint16_t fallback;
};

constexpr LoadRow kLoadNumbers[] = {
    {"NetworkType", &AdapterSettings::NetworkType, 1},
    {"Channel", &AdapterSettings::Channel, 6},
    {"TxRate", &AdapterSettings::TxRate, 15},
    {"AntennaDvsity", &AdapterSettings::AntennaDvsity, 0},
    {"AtimWindow", &AdapterSettings::AtimWindow, 0},
    {"BeaconInterval", &AdapterSettings::BeaconInterval, 100},
    {"DataRetry", &AdapterSettings::DataRetry, 8},
    {"FragThreshold", &AdapterSettings::FragThreshold, 2432},
    {"RTSThreshold", &AdapterSettings::RTSThreshold, 2432},
    {"RtsRetry", &AdapterSettings::RtsRetry, 4},
    {"PSMode", &AdapterSettings::PSMode, 0},
    {"PSLevel", &AdapterSettings::PSLevel, 5},
    {"Power", &AdapterSettings::Power, 5},
    {"WepControl", &AdapterSettings::WepControl, 0},
    {"AuthAlgorithm", &AdapterSettings::AuthAlgorithm, 0},
    {"WepKeyID", &AdapterSettings::WepKeyID, 0},
    {"KeyInfo", &AdapterSettings::KeyInfo, 0},
};

constexpr KeyBytes AdapterSettings::*kWepKeys[] = {&AdapterSettings::Key1, &AdapterSettings::Key2,
                                                   &AdapterSettings::Key3, &AdapterSettings::Key4};

// Where the adapter's parameters live, or nothing when there is no adapter.
std::optional<std::string> AdapterParameterKey()
{
    char driverKey[driver::kDriverKeySize] = {};
    if (driver::FindAdapter(driverKey) != 1)
        return std::nullopt;
    return AdapterParameterBasePath(platform::OsVersionCode()) + driverKey;
}

// Numbers go to the key as "%d" text counted without its terminating zero.
void WriteNumber(const RegKey& key, const char* name, int value)
{
    const std::string text = std::to_string(value);
    key.set(name, RegType::Sz, text.data(), static_cast<uint32_t>(text.size()));
}

void WriteBytes(const RegKey& key, const char* name, const KeyBytes& bytes)
{
    key.set(name, RegType::Binary, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

KeyBytes KeyTextToBytes(const std::string& text, bool hexadecimal)
{
    return hexadecimal ? HexTextToBytes(text) : KeyBytes(text.begin(), text.end());
}

// The profile's WPA mode: only with encryption on, and only a number that names a mode.
WpaMode ProfileWpaMode(const std::string& section)
{
    if (GetProfileInt(section, "SecurityEnable", 0) == 0)
        return WpaMode::None;
    return WpaModeFromNumber(GetProfileInt(section, "WpaMode", 0));
}

// The key holds the WPA values only for a WPA profile, so that a key written for any other profile is the
// key it always was.
void ApplyWpa(const RegKey& key, const std::string& section, WpaMode mode, AdapterSettings& record)
{
    record.WpaMode = static_cast<uint16_t>(mode);
    record.WpaPassphrase.clear();
    if (mode == WpaMode::None) {
        key.remove("WpaMode");
        key.remove("WpaPassphrase");
        return;
    }
    const std::string passphrase = GetProfileString(section, "WpaPassphrase", "");
    record.WpaPassphrase.assign(passphrase.begin(), passphrase.end());
    WriteNumber(key, "WpaMode", record.WpaMode);
    WriteBytes(key, "WpaPassphrase", record.WpaPassphrase);
}

std::string BufferText(const std::vector<uint8_t>& buffer)
{
    const auto* text = reinterpret_cast<const char*>(buffer.data());
    return std::string(text, strnlen(text, buffer.size()));
}

} // namespace

std::string AdapterParameterBasePath(int osVersionCode)
{
    if (osVersionCode >= 1 && osVersionCode <= platform::kOsWindowsMe)
        return "SYSTEM\\CurrentControlSet\\Services\\Class\\";
    return "SYSTEM\\CurrentControlSet\\Control\\Class\\";
}

int HexDigitValue(char c)
{
    return std::max(platform::HexDigit(c), 0);
}

KeyBytes HexTextToBytes(const std::string& text)
{
    KeyBytes bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const char low = i + 1 < text.size() ? text[i + 1] : '\0';
        bytes.push_back(static_cast<uint8_t>(HexDigitValue(text[i]) * 16 + HexDigitValue(low)));
    }
    return bytes;
}

void ApplyActiveProfile(AdapterSettings& record)
{
    const std::string section = ProfileSection(GetProfileString("Profile", "ActiveProfile", ""));
    if (GetProfileInt(section, "valid", 0) == 0)
        return;
    const auto path = AdapterParameterKey();
    if (!path)
        return;
    const auto key = RegKey::Open(RootKey::LocalMachine, *path, KeyAccess::Set);
    if (!key)
        return;
    // The driver may read the key at any moment: it sees the whole profile or none of it.
    const bool grouped = key->hive().begin();

    auto applyNumbers = [&](std::span<const NumberRow> rows) {
        for (const NumberRow& row : rows) {
            const int stored = row.choices > 0 ? ReadProfileChoice(section, row.profileValue, row.choices)
                                               : GetProfileInt(section, row.profileValue, row.readDefault);
            const int value = row.convert(stored);
            WriteNumber(*key, row.keyValue, value);
            record.*row.field = static_cast<uint16_t>(value);
        }
    };
    applyNumbers(kApplyNumbers);
    record.SSID = GetProfileString(section, "SSID", "ANY");
    key->set("SSID", RegType::Sz, record.SSID.data(), static_cast<uint32_t>(record.SSID.size()));
    applyNumbers(kApplyTuning);

    // A WPA profile joins without WEP (its WEP keys stay where they are) and never takes the WEP2 path.
    const WpaMode wpaMode = ProfileWpaMode(section);
    const int wepControl = wpaMode != WpaMode::None
                               ? 0
                               : (GetProfileInt(section, "SecurityEnable", 0) != 0 ? 1 : 0) |
                                     (GetProfileInt(section, "EncryMode", 0) != 0 ? 2 : 0);
    WriteNumber(*key, "WepControl", wepControl);
    record.WepControl = static_cast<uint16_t>(wepControl);
    for (const auto& [name, field] : {std::pair{"AuthAlgorithm", &AdapterSettings::AuthAlgorithm},
                                      std::pair{"WepKeyID", &AdapterSettings::WepKeyID}}) {
        const int value = GetProfileInt(section, name, 0);
        WriteNumber(*key, name, value);
        record.*field = static_cast<uint16_t>(value);
    }

    const bool hexadecimal = GetProfileInt(section, "KeyFormat", 0) != 0;
    if ((record.WepControl & 2) == 0) {
        for (int n = 1; n <= 4; ++n) {
            const std::string name = "Key" + std::to_string(n);
            const KeyBytes bytes = KeyTextToBytes(GetProfileString(section, name, ""), hexadecimal);
            WriteBytes(*key, name.c_str(), bytes);
            if (record.WepKeyID == n - 1) {
                for (int other = 0; other < 4; ++other)
                    (record.*kWepKeys[other]).clear();
                record.*kWepKeys[n - 1] = bytes;
            }
        }
    } else {
        const KeyBytes bytes = KeyTextToBytes(GetProfileString(section, "Wep2Key", ""), hexadecimal);
        WriteBytes(*key, "Wep2key", bytes);
        if (record.WepKeyID == 4)
            record.Wep2key = bytes;
    }

    int keyInfo = 0;
    for (int n = 0; n < 4; ++n) {
        if (GetProfileInt(section, "Key" + std::to_string(n + 1) + "Bit", 0) != 0)
            keyInfo |= 0x100 << n;
        if (!(record.*kWepKeys[n]).empty())
            keyInfo |= 1 << n;
    }
    if (!record.Wep2key.empty())
        keyInfo |= 0x10;
    WriteNumber(*key, "KeyInfo", keyInfo);
    record.KeyInfo = static_cast<uint16_t>(keyInfo);
    ApplyWpa(*key, section, wpaMode, record);
    if (grouped && !key->hive().commit())
        key->hive().rollback();
}

void LoadDriverParameters(AdapterSettings& record)
{
    const auto path = AdapterParameterKey();
    if (!path)
        return;
    const auto key = RegKey::Open(RootKey::LocalMachine, *path, KeyAccess::Query);
    if (!key)
        return;
    const auto ssid = key->queryBuffer("SSID");
    record.SSID = ssid ? BufferText(*ssid) : std::string("ANY");
    for (const LoadRow& row : kLoadNumbers) {
        const auto value = key->queryBuffer(row.keyValue);
        record.*row.field = value
                                ? static_cast<uint16_t>(std::strtol(BufferText(*value).c_str(), nullptr, 10))
                                : row.fallback;
    }
    auto readKey = [&](const char* name) {
        const auto value = key->queryBuffer(name);
        if (!value)
            return KeyBytes();
        return KeyBytes(value->begin(), std::find(value->begin(), value->end(), 0));
    };
    record.Key1 = readKey("Key1");
    record.Key2 = readKey("Key2");
    record.Key3 = readKey("Key3");
    record.Key4 = readKey("Key4");
    record.Wep2key = readKey("Wep2key");
    const auto wpaMode = key->queryBuffer("WpaMode");
    record.WpaMode = wpaMode ? static_cast<uint16_t>(WpaModeFromNumber(
                                   static_cast<int>(std::strtol(BufferText(*wpaMode).c_str(), nullptr, 10))))
                             : 0;
    record.WpaPassphrase = record.WpaMode != 0 ? readKey("WpaPassphrase") : KeyBytes();
}

} // namespace profiles
