#pragma once
// The adapter parameter key in the machine hive, where the driver finds its start-up parameters, kept in
// step with the active profile and with the adapter settings record.

#include "profiles/adapter_settings.h"

#include <string>

namespace profiles {

// "SYSTEM\CurrentControlSet\Services\Class\" on Windows 95, 98 and Me, "...\Control\Class\" elsewhere.
std::string AdapterParameterBasePath(int osVersionCode);

// Writes the committed active profile into the adapter parameter key, as one change, and into the record.
void ApplyActiveProfile(AdapterSettings& record);
// Reads the adapter parameter key back into the record, each unreadable value replaced by its fallback.
void LoadDriverParameters(AdapterSettings& record);

// Pairs of hexadecimal digits to bytes; an odd last digit pairs with 0.
KeyBytes HexTextToBytes(const std::string& text);
// 0 to 15; 0 for a character that is not a hexadecimal digit.
int HexDigitValue(char c);

} // namespace profiles
