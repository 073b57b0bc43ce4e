#pragma once
// One network of a survey, as the Site Survey page lists it and a pick takes it over: six values kept apart,
// so that an SSID may hold any byte, the list's separators included.

#include "driver/command_block.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace driver {

constexpr size_t kScanEntrySize = 200;
constexpr uint32_t kMaxSurveyEntries = 15;

struct SurveyNetwork
{
    std::string ssid;     // the bytes the driver gave, at most 32
    std::string kind;     // "AP" or "IBSS"
    std::string channel;  // decimal
    std::string security; // "None", "WEP" or "WPA-PSK(TKIP)"
    std::string signal;   // "%d%"
    std::string bssid;    // "00:0A:1B:2C:3D:4E"

    bool operator==(const SurveyNetwork&) const = default;
};

// The network of one 200-byte scan entry.
SurveyNetwork DecodeScanEntry(const uint8_t* scanEntry);
// The networks of a CMD_SCAN_RESULTS reply (a u32 count, then the entries): as many as the count says, but
// never more than the list shows, whatever the driver claims.
std::vector<SurveyNetwork> SurveyNetworks(const DriverCommandBlock& reply);
// The BSSID as the survey selection keeps it: its twelve hexadecimal digits without colons.
std::string BssidWithoutColons(const std::string& bssid);

} // namespace driver
