// CMD_SCAN_RESULTS: a count, then 200-byte records. The count is the driver's claim and may be anything;
// the poll reads at most as many entries as the list shows, each into six values of their own form.

#include "driver/decoders.h"
#include "driver/survey_network.h"
#include "fuzz/fuzz_block.h"

#include <algorithm>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const driver::DriverCommandBlock reply = fuzz::BlockFrom(data, size);
    const std::vector<driver::SurveyNetwork> networks = driver::SurveyNetworks(reply);
    fuzz::Require(networks.size() == std::min(reply.u32(0), driver::kMaxSurveyEntries));
    for (size_t i = 0; i < networks.size(); ++i) {
        const uint8_t* entry = reply.data() + 4 + i * driver::kScanEntrySize;
        const driver::SurveyNetwork& network = networks[i];
        // The SSID as the record holds it, whatever separators it holds, and every other value of its form.
        const auto* ssid = reinterpret_cast<const char*>(entry + 8);
        fuzz::Require(network.ssid == std::string(ssid, strnlen(ssid, 32)));
        fuzz::Require(network.kind == "AP" || network.kind == "IBSS");
        fuzz::Require(!network.channel.empty() &&
                      network.channel.find_first_not_of("0123456789") == std::string::npos);
        fuzz::Require(network.security == driver::kSecurityNone || network.security == driver::kSecurityWep ||
                      network.security == driver::kSecurityWpaTkip || network.security == driver::kSecurityWpa2Psk ||
                      network.security == driver::kSecurityWpa3Sae || network.security == driver::kSecurityWpa2Wpa3);
        fuzz::Require(network.signal.size() >= 2 && network.signal.size() <= 4 &&
                      network.signal.back() == '%');
        fuzz::Require(network.bssid == driver::MacText(entry));
        fuzz::Require(driver::BssidWithoutColons(network.bssid).size() == 12);
    }
    return 0;
}
