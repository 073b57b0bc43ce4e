#pragma once
// The channels the adapter's regulatory region allows, as the Configuration page offers them.

#include <optional>

namespace profiles {

struct RegionChannels
{
    int first;
    int last;
    // The list position a click on "Ad-Hoc" selects.
    int adHocIndex;
};

// Region codes 1 "FCC/IC" to 6 "ARIB"; nothing for 0 "Default" and unknown codes.
std::optional<RegionChannels> ChannelsOfRegion(int regionCode);

} // namespace profiles
