// CMD_SCAN_RESULTS: a count, then 200-byte records. The count is the driver's claim and may be anything;
// the list holds at most as many entries as the block has room for, each of six fields.

#include "driver/status_logic.h"
#include "fuzz/fuzz_block.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const driver::DriverCommandBlock reply = fuzz::BlockFrom(data, size);
    const auto entries = driver::SurveyEntries(reply);
    fuzz::Require(entries.size() == std::min(reply.u32(0), driver::kMaxSurveyEntries));
    for (const std::string& entry : entries) {
        // SSID$kind@channel*security#signal&BSSID: the SSID holds at most 32 bytes and may itself hold
        // separators, so the fields are counted from the end.
        const size_t bssid = entry.rfind('&');
        fuzz::Require(bssid != std::string::npos && entry.size() - bssid - 1 == 17);
        fuzz::Require(entry.size() <= 32 + 1 + 4 + 1 + 5 + 1 + 13 + 1 + 4 + 1 + 17);
        fuzz::Require(entry.find('\0') == std::string::npos);
    }
    return 0;
}
