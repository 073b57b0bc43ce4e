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

// Beyond the record's own fields: byte 120, which the record leaves unused, tells the network's RSN key
// management, so that WPA2 and WPA3 networks can be told apart. A driver that does not fill it leaves it 0,
// and the entry reads as it always did.
constexpr size_t kScanEntryRsnOffset = 120;
constexpr uint8_t kRsnPsk = 0x01; // WPA2-Personal
constexpr uint8_t kRsnSae = 0x02; // WPA3-Personal
// Writes the key management bits into a scan entry (0 leaves the entry as a driver without them writes it).
void PutScanEntryRsn(uint8_t* scanEntry, uint8_t rsnBits);

// The security texts of the survey list.
constexpr const char* kSecurityNone = "None";
constexpr const char* kSecurityWep = "WEP";
constexpr const char* kSecurityWpaTkip = "WPA-PSK(TKIP)";
constexpr const char* kSecurityWpa2Psk = "WPA2-PSK";
constexpr const char* kSecurityWpa3Sae = "WPA3-SAE";
constexpr const char* kSecurityWpa2Wpa3 = "WPA2/WPA3";

struct SurveyNetwork
{
    std::string ssid;     // the bytes the driver gave, at most 32
    std::string kind;     // "AP" or "IBSS"
    std::string channel;  // decimal
    std::string security; // "None", "WEP", "WPA-PSK(TKIP)", "WPA2-PSK", "WPA3-SAE" or "WPA2/WPA3"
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
