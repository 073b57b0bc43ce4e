#pragma once
// The adapter parameter key in the machine hive, where the driver finds its start-up parameters, kept in
// step with the active profile and with the adapter settings record.

#include "platform/registry_types.h"
#include "profiles/adapter_settings.h"

#include <optional>
#include <string>
#include <vector>

namespace profiles {

// "SYSTEM\CurrentControlSet\Services\Class\" on Windows 95, 98 and Me, "...\Control\Class\" elsewhere.
std::string AdapterParameterBasePath(int osVersionCode);

// One value of the adapter parameter key, as applying a profile writes it.
struct ParameterValue
{
    std::string name;
    platform::RegType type = platform::RegType::None;
    std::vector<uint8_t> data;
};

// What applying the active profile writes: the key's path, its values in the driver's order, the values it
// removes, and the record afterwards.
struct ProfileApplication
{
    std::string keyPath;
    std::vector<ParameterValue> values;
    // Values the key must not hold (a WPA profile's, after a profile without WPA).
    std::vector<std::string> removed;
    AdapterSettings record;
};

// What applying the active profile to this record would write; nothing when it would write nothing (the
// active profile is not committed, or there is no adapter).
std::optional<ProfileApplication> PlanActiveProfile(const AdapterSettings& record);
// Whether the adapter parameter key already holds every value of the plan, byte for byte.
bool ParameterKeyHolds(const ProfileApplication& plan);
// Whether the adapter parameter key reads back as exactly this record.
bool ParameterKeyHoldsRecord(const AdapterSettings& record);
// Writes the committed active profile into the adapter parameter key, as one change, and into the record.
void ApplyActiveProfile(AdapterSettings& record);
// Reads the adapter parameter key back into the record, each unreadable value replaced by its fallback.
void LoadDriverParameters(AdapterSettings& record);

// Pairs of hexadecimal digits to bytes; an odd last digit pairs with 0.
KeyBytes HexTextToBytes(const std::string& text);
// 0 to 15; 0 for a character that is not a hexadecimal digit.
int HexDigitValue(char c);

} // namespace profiles
