/*
 * Carries the active profile into the adapter parameter key and the settings record, and reads the
 * key back. PlanActiveProfile computes the whole change without writing; ApplyActiveProfile writes
 * that plan and then replaces the record, while ParameterKeyHolds compares the same plan with what
 * is stored. LoadDriverParameters goes the other way, from key to record. Row tables pair value
 * names with record fields for the plain numbers, so a number that must travel both ways needs a
 * row in an apply table and one in the load table.
 */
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

// Three list indexes have their own driver number: 0 gives 15, 3 gives 4 and 4 gives 8. Others,
// such as 1 and 2, pass through unchanged.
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
// A value that picks an item of a list reads as its new-profile default when it names no item, as the pages
// load it: the driver never receives a choice that does not exist. The network type and the rate index also
// read so when they are missing, as the Configuration page loads them.
struct NumberRow
{
    const char* profileValue;
    int readDefault;
    const char* keyValue;
    uint16_t AdapterSettings::*field;
    int (*convert)(int);
};

// The apply rows are split into three tables because other values go between them: the SSID after
// this one, and WepControl after the tuning rows. Merging them would change the order of the
// plan's values.
constexpr NumberRow kApplyNumbers[] = {
    {"NetworkType", 1, "NetworkType", &AdapterSettings::NetworkType, Unchanged},
    {"ChanSel", 1, "Channel", &AdapterSettings::Channel, Unchanged},
    {"ConRate", 0, "TxRate", &AdapterSettings::TxRate, ConRateToTxRate},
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

constexpr NumberRow kApplySecurity[] = {
    {"AuthAlgorithm", 0, "AuthAlgorithm", &AdapterSettings::AuthAlgorithm, Unchanged},
    {"WepKeyID", 0, "WepKeyID", &AdapterSettings::WepKeyID, Unchanged},
};

// The key values read back, with their fallbacks.
struct LoadRow
{
    const char* keyValue;
    uint16_t AdapterSettings::*field;
    uint16_t fallback;
};

// A fallback here is the driver-side number, after conversion, and can differ from the default a
// profile reads with: a missing Channel is 6 here but 1 in the apply table.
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

// Index 0 is Key1, so a WepKeyID from 0 to 3 is also an index into this table.
constexpr KeyBytes AdapterSettings::*kWepKeys[] = {&AdapterSettings::Key1, &AdapterSettings::Key2,
                                                   &AdapterSettings::Key3, &AdapterSettings::Key4};

// Where the adapter's parameters live, or nothing when there is no adapter.
std::optional<std::string> AdapterParameterKey()
{
    char driverKey[driver::kDriverKeySize] = {};
    // Only a result of exactly 1 counts as an adapter found; with any other, driverKey is not
    // used.
    if (driver::FindAdapter(driverKey) != 1)
        return std::nullopt;
    return AdapterParameterBasePath(platform::OsVersionCode()) + driverKey;
}

// Numbers go to the key as "%d" text counted without its terminating zero.
ParameterValue Number(const char* name, int value)
{
    // 15 is stored as the two bytes '1' and '5'. Readers must therefore not count on a terminating
    // zero, and BufferText does not.
    const std::string text = std::to_string(value);
    return {name, RegType::Sz, std::vector<uint8_t>(text.begin(), text.end())};
}

ParameterValue Bytes(const std::string& name, const KeyBytes& bytes)
{
    return {name, RegType::Binary, bytes};
}

// A number of the profile as the key and the driver receive it.
int ReadNumber(const std::string& section, const char* name, int readDefault)
{
    // A choice count above 0 marks the value as an item of a list, which is checked against that
    // list. Any other value is taken as the profile holds it.
    if (ProfileChoiceCount(section, name) > 0)
        return ReadProfileChoice(section, name, readDefault);
    return GetProfileInt(section, name, readDefault);
}

KeyBytes KeyTextToBytes(const std::string& text, bool hexadecimal)
{
    // In hexadecimal "0A1F" becomes the two bytes 0x0A and 0x1F; as characters it becomes four
    // bytes, one for each character.
    return hexadecimal ? HexTextToBytes(text) : KeyBytes(text.begin(), text.end());
}

// The profile's WPA mode: only with encryption on, and only a number that names a mode.
WpaMode ProfileWpaMode(const std::string& section)
{
    if (GetProfileInt(section, "SecurityEnable", 0) == 0)
        return WpaMode::None;
    return WpaModeFromNumber(GetProfileInt(section, "WpaMode", 0));
}

std::string BufferText(const std::vector<uint8_t>& buffer)
{
    const auto* text = reinterpret_cast<const char*>(buffer.data());
    // strnlen stops at the first zero or at the end of the buffer, so text stored with or without
    // a terminator reads the same.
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
    // A negative result becomes 0, so a character that is not a digit still fills its half of the
    // byte.
    return std::max(platform::HexDigit(c), 0);
}

KeyBytes HexTextToBytes(const std::string& text)
{
    KeyBytes bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        // "1F3" gives 0x1F and then 0x30: the missing last digit is passed on as a zero character,
        // which counts as 0.
        const char low = i + 1 < text.size() ? text[i + 1] : '\0';
        bytes.push_back(static_cast<uint8_t>(HexDigitValue(text[i]) * 16 + HexDigitValue(low)));
    }
    return bytes;
}

// Reads the profile and finds the adapter but writes nothing, so callers can compare the plan with
// the key before they decide to apply it. The plan's record starts as a copy of current: fields
// the profile does not set, such as the WEP keys under a WEP2 profile, keep their values.
std::optional<ProfileApplication> PlanActiveProfile(const AdapterSettings& current)
{
    const std::string section = ProfileSection(GetProfileString("Profile", "ActiveProfile", ""));
    // A profile without a "valid" value reads as 0 and is treated as not committed.
    if (GetProfileInt(section, "valid", 0) == 0)
        return std::nullopt;
    auto path = AdapterParameterKey();
    if (!path)
        return std::nullopt;
    ProfileApplication plan{std::move(*path), {}, {}, current};
    AdapterSettings& record = plan.record;
    auto& values = plan.values;

    // Each number goes to the key's values and to the record in the same step, so the two cannot
    // drift apart. The key gets the full number as text, the record its low 16 bits.
    auto applyNumbers = [&](std::span<const NumberRow> rows) {
        for (const NumberRow& row : rows) {
            const int value = row.convert(ReadNumber(section, row.profileValue, row.readDefault));
            values.push_back(Number(row.keyValue, value));
            record.*row.field = static_cast<uint16_t>(value);
        }
    };
    applyNumbers(kApplyNumbers);
    record.SSID = GetProfileString(section, "SSID", "ANY");
    values.push_back({"SSID", RegType::Sz, std::vector<uint8_t>(record.SSID.begin(), record.SSID.end())});
    applyNumbers(kApplyTuning);

    // A WPA profile joins without WEP (its WEP keys stay where they are) and never takes the WEP2 path.
    const WpaMode wpaMode = ProfileWpaMode(section);
    // Bit 0 is set by SecurityEnable and bit 1 by EncryMode: both on gives 3, EncryMode alone
    // gives 2. Bit 1 decides below which key texts are read.
    const int wepControl = wpaMode != WpaMode::None
                               ? 0
                               : (GetProfileInt(section, "SecurityEnable", 0) != 0 ? 1 : 0) |
                                     (GetProfileInt(section, "EncryMode", 0) != 0 ? 2 : 0);
    values.push_back(Number("WepControl", wepControl));
    record.WepControl = static_cast<uint16_t>(wepControl);
    // Must run before the keys are handled, because the code below selects by the WepKeyID this
    // puts into the record.
    applyNumbers(kApplySecurity);

    const bool hexadecimal = ReadNumber(section, "KeyFormat", 0) != 0;
    // The parameter key receives all four WEP keys, the record only the selected one. With
    // WepKeyID 1, the pass for n = 2 clears the record's four keys and then stores Key2. An ID
    // outside 0 to 3 matches no pass and leaves the record's keys as they were.
    if ((record.WepControl & 2) == 0) {
        for (int n = 1; n <= 4; ++n) {
            const std::string name = "Key" + std::to_string(n);
            const KeyBytes bytes = KeyTextToBytes(GetProfileString(section, name, ""), hexadecimal);
            values.push_back(Bytes(name, bytes));
            if (record.WepKeyID == n - 1) {
                for (int other = 0; other < 4; ++other)
                    (record.*kWepKeys[other]).clear();
                record.*kWepKeys[n - 1] = bytes;
            }
        }
    } else {
        const KeyBytes bytes = KeyTextToBytes(GetProfileString(section, "Wep2Key", ""), hexadecimal);
        values.push_back(Bytes("Wep2key", bytes));
        // WepKeyID 4 selects the WEP2 key. With another ID the key bytes still go to the parameter
        // key, but the record keeps its former Wep2key.
        if (record.WepKeyID == 4)
            record.Wep2key = bytes;
    }

    // KeyInfo combines two sources. Bits 8 to 11 come from the profile's Key1Bit to Key4Bit, while
    // bits 0 to 3 say which WEP keys the record now holds, including keys carried over from
    // current. Bit 4 stands for a WEP2 key. A record with only Key2, and only Key2Bit set, gives
    // 0x200 | 0x02 = 0x202, written as "514". This must follow the key handling above.
    int keyInfo = 0;
    for (int n = 0; n < 4; ++n) {
        if (GetProfileInt(section, "Key" + std::to_string(n + 1) + "Bit", 0) != 0)
            keyInfo |= 0x100 << n;
        if (!(record.*kWepKeys[n]).empty())
            keyInfo |= 1 << n;
    }
    if (!record.Wep2key.empty())
        keyInfo |= 0x10;
    values.push_back(Number("KeyInfo", keyInfo));
    record.KeyInfo = static_cast<uint16_t>(keyInfo);
    // The key holds the WPA values only for a WPA profile, so that a key written for any other profile is the
    // key it always was.
    record.WpaMode = static_cast<uint16_t>(wpaMode);
    // Cleared first, so that a passphrase from the earlier record does not survive a change to a
    // profile without WPA.
    record.WpaPassphrase.clear();
    if (wpaMode == WpaMode::None) {
        plan.removed = {"WpaMode", "WpaPassphrase"};
    } else {
        const std::string passphrase = GetProfileString(section, "WpaPassphrase", "");
        record.WpaPassphrase.assign(passphrase.begin(), passphrase.end());
        values.push_back(Number("WpaMode", record.WpaMode));
        values.push_back(Bytes("WpaPassphrase", record.WpaPassphrase));
    }
    return plan;
}

// The type is compared as well as the bytes, so the same digits stored under another type do not
// match. A missing value or a leftover one from the removed list also makes the answer false.
bool ParameterKeyHolds(const ProfileApplication& plan)
{
    platform::Hive& hive = platform::GetHive(RootKey::LocalMachine);
    return std::all_of(plan.values.begin(), plan.values.end(),
                       [&](const ParameterValue& value) {
                           const auto stored = hive.readValue(plan.keyPath, value.name);
                           return stored && stored->type == value.type && stored->data == value.data;
                       }) &&
           std::none_of(plan.removed.begin(), plan.removed.end(), [&](const std::string& name) {
               return hive.readValue(plan.keyPath, name).has_value();
           });
}

bool ParameterKeyHoldsRecord(const AdapterSettings& record)
{
    // LoadDriverParameters leaves its record alone when there is no adapter. Without this test, a
    // default record would then compare equal to the untouched one.
    if (!AdapterParameterKey())
        return false;
    AdapterSettings loaded;
    LoadDriverParameters(loaded);
    return loaded == record;
}

void ApplyActiveProfile(AdapterSettings& record)
{
    const auto plan = PlanActiveProfile(record);
    if (!plan)
        return;
    // The record is replaced only at the end, so it stays as it was when there is no plan or the
    // key cannot be opened.
    const auto key = RegKey::Open(RootKey::LocalMachine, plan->keyPath, KeyAccess::Set);
    if (!key)
        return;
    // The driver may read the key at any moment: it sees the whole profile or none of it.
    const bool grouped = key->hive().begin();
    for (const ParameterValue& value : plan->values)
        key->set(value.name, value.type, value.data.data(), static_cast<uint32_t>(value.data.size()));
    for (const std::string& name : plan->removed)
        key->remove(name);
    if (grouped && !key->hive().commit())
        key->hive().rollback();
    record = plan->record;
}

// Without an adapter, or when the key cannot be opened, the record is left untouched. Otherwise
// each of its fields is overwritten, so nothing of its earlier contents remains.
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
        // The fallback stands in only for a value the query does not return. Text that does not
        // begin with a number is parsed by strtol as 0.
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
    // The stored number passes through WpaModeFromNumber, as the profile's does, so both sides
    // follow the same rule for which modes exist.
    record.WpaMode = wpaMode ? static_cast<uint16_t>(WpaModeFromNumber(
                                   static_cast<int>(std::strtol(BufferText(*wpaMode).c_str(), nullptr, 10))))
                             : 0;
    // Without a WPA mode the passphrase value is ignored, so a leftover one does not make two
    // records differ.
    record.WpaPassphrase = record.WpaMode != 0 ? readKey("WpaPassphrase") : KeyBytes();
}

} // namespace profiles
