// CMD_REGION_DOMAIN: the region code is the reply's u16, and the channels it offers come from it.

#include "fuzz/fuzz_block.h"
#include "profiles/channel_regions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const driver::DriverCommandBlock reply = fuzz::BlockFrom(data, size);
    const int code = reply.u16(0);
    const auto range = profiles::ChannelsOfRegion(code);
    fuzz::Require(range.has_value() == (code >= 1 && code <= 6));
    if (range) {
        fuzz::Require(range->first >= 1 && range->first <= range->last && range->last <= 14);
        fuzz::Require(range->adHocIndex >= 0 && range->adHocIndex <= range->last - range->first);
    }
    return 0;
}
