// CMD_REGION_DOMAIN: the region code and the channels it offers.

#include "driver/decoders.h"
#include "fuzz/fuzz_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const driver::DriverCommandBlock reply = fuzz::BlockFrom(data, size);
    const uint16_t code = driver::RegionCode(reply);
    const auto range = driver::RegionChannels(code);
    fuzz::Require(range.has_value() == (code >= 1 && code <= 6));
    if (range) {
        fuzz::Require(range->first >= 1 && range->first <= range->last && range->last <= 14);
        fuzz::Require(range->adHocIndex >= 0 && range->adHocIndex <= range->last - range->first);
    }
    return 0;
}
