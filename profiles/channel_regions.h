#pragma once
// The channels the adapter's regulatory region allows, as the Configuration page offers them: the driver
// layer's table, which k9172nm reads too.

#include "driver/channel_regions.h"

#include <optional>

namespace profiles {

using RegionChannels = driver::RegionChannels;

// Region codes 1 "FCC/IC" to 6 "ARIB"; nothing for 0 "Default" and unknown codes.
std::optional<RegionChannels> ChannelsOfRegion(int regionCode);

} // namespace profiles
