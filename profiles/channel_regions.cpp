/*
 * Forwards the region lookup to the driver layer's table unchanged.
 */
#include "profiles/channel_regions.h"

namespace profiles {

std::optional<RegionChannels> ChannelsOfRegion(int regionCode)
{
    return driver::ChannelsOfRegion(regionCode);
}

} // namespace profiles
