/*
 * Turns a scan reply into a list of networks by reading fixed offsets of each 200-byte record.
 * SurveyNetworks bounds the count and hands each record to DecodeScanEntry, which picks the
 * security text from the privacy bit, the RSN byte and the WPA value, in that order.
 */
#include "driver/survey_network.h"

#include "driver/decoders.h"
#include "driver/status_logic.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <cstring>

namespace driver {

namespace {

// The security text of a network with privacy: its RSN key management where the driver tells it, else the
// WPA value of the record, else WEP.
const char* PrivacySecurity(const uint8_t* entry)
{
    // Other bits of the byte are masked off, so 0x05 still reads as PSK alone.
    const uint8_t rsn = entry[kScanEntryRsnOffset] & (kRsnPsk | kRsnSae);
    if (rsn == (kRsnPsk | kRsnSae))
        return kSecurityWpa2Wpa3;
    if (rsn == kRsnSae)
        return kSecurityWpa3Sae;
    if (rsn == kRsnPsk)
        return kSecurityWpa2Psk;
    return platform::GetU32(entry + 78) == 0x02F25000 ? kSecurityWpaTkip : kSecurityWep;
}

} // namespace

void PutScanEntryRsn(uint8_t* scanEntry, uint8_t rsnBits)
{
    scanEntry[kScanEntryRsnOffset] = rsnBits;
}

SurveyNetwork DecodeScanEntry(const uint8_t* entry)
{
    SurveyNetwork network;
    const auto* ssid = reinterpret_cast<const char*>(entry + 8);
    // A 32-byte SSID fills its field with no terminating zero, so the length is capped; a shorter
    // one ends at its first zero.
    network.ssid.assign(ssid, strnlen(ssid, 32));
    network.kind = platform::GetU16(entry + 40) == 1 ? "AP" : "IBSS";
    network.channel = std::to_string(platform::GetU16(entry + 44));
    const bool privacy = (entry[54] & 0x10) != 0;
    network.security = privacy ? PrivacySecurity(entry) : kSecurityNone;
    // Only the low byte is shown: values above 85 pass through unscaled, so a raw 300 appears as
    // "44%".
    network.signal = std::to_string(SignalPercent(platform::GetU32(entry + 64)) & 0xff) + "%";
    network.bssid = MacText(entry);
    return network;
}

std::vector<SurveyNetwork> SurveyNetworks(const DriverCommandBlock& reply)
{
    static_assert(4 + kMaxSurveyEntries * kScanEntrySize <= kBlockDataSize);
    std::vector<SurveyNetwork> networks;
    // A claimed count of 20 becomes 15, and the last record then starts at 4 + 14 * 200 = 2804.
    const uint32_t count = std::min(reply.u32(0), kMaxSurveyEntries);
    networks.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        networks.push_back(DecodeScanEntry(reply.data() + 4 + i * kScanEntrySize));
    return networks;
}

std::string BssidWithoutColons(const std::string& bssid)
{
    std::string digits = bssid;
    digits.erase(std::remove(digits.begin(), digits.end(), ':'), digits.end());
    return digits;
}

} // namespace driver
