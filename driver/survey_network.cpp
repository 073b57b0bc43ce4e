#include "driver/survey_network.h"

#include "driver/decoders.h"
#include "driver/status_logic.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <cstring>

namespace driver {

SurveyNetwork DecodeScanEntry(const uint8_t* entry)
{
    SurveyNetwork network;
    const auto* ssid = reinterpret_cast<const char*>(entry + 8);
    network.ssid.assign(ssid, strnlen(ssid, 32));
    network.kind = platform::GetU16(entry + 40) == 1 ? "AP" : "IBSS";
    network.channel = std::to_string(platform::GetU16(entry + 44));
    const bool privacy = (entry[54] & 0x10) != 0;
    const bool wpa = platform::GetU32(entry + 78) == 0x02F25000;
    network.security = privacy ? (wpa ? "WPA-PSK(TKIP)" : "WEP") : "None";
    network.signal = std::to_string(SignalPercent(platform::GetU32(entry + 64)) & 0xff) + "%";
    network.bssid = MacText(entry);
    return network;
}

std::vector<SurveyNetwork> SurveyNetworks(const DriverCommandBlock& reply)
{
    static_assert(4 + kMaxSurveyEntries * kScanEntrySize <= kBlockDataSize);
    std::vector<SurveyNetwork> networks;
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
