// CMD_SCAN_RESULTS: a count, then 200-byte records. The count is the driver's claim and may be anything;
// the list holds at most as many entries as the block has room for, each of six fields.

#include "driver/decoders.h"
#include "driver/status_logic.h"
#include "fuzz/fuzz_block.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const driver::DriverCommandBlock reply = fuzz::BlockFrom(data, size);
    const auto entries = driver::SurveyEntries(reply);
    fuzz::Require(entries.size() == std::min(reply.u32(0), driver::kMaxSurveyEntries));
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& entry = entries[i];
        fuzz::Require(entry.size() <= 32 + 1 + 4 + 1 + 5 + 1 + 13 + 1 + 4 + 1 + 17);
        fuzz::Require(entry.find('\0') == std::string::npos);
        // Read back as the Site Survey page reads it: the SSID as the record holds it, whatever separators
        // it holds, and every other column of its own form.
        const driver::SurveyFields fields = driver::SplitSurveyEntry(entry);
        const auto* ssid = reinterpret_cast<const char*>(reply.data() + 4 + i * driver::kScanEntrySize + 8);
        fuzz::Require(fields.ssid == std::string(ssid, strnlen(ssid, 32)));
        fuzz::Require(fields.kind == "AP" || fields.kind == "IBSS");
        fuzz::Require(!fields.channel.empty() && fields.channel.find_first_not_of("0123456789") == std::string::npos);
        fuzz::Require(fields.security == "None" || fields.security == "WEP" || fields.security == "WPA-PSK(TKIP)");
        fuzz::Require(fields.signal.size() >= 2 && fields.signal.back() == '%');
        fuzz::Require(fields.bssid == driver::MacText(reply.data() + 4 + i * driver::kScanEntrySize));
    }
    return 0;
}
