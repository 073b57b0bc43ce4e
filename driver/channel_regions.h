#pragma once
// The 2.4 GHz channels each regulatory region allows, by the region code the adapter reports
// (CMD_REGION_DOMAIN): the one table behind the Configuration page's channel list and k9172nm's check of a
// channel before it goes to NetworkManager.

#include <optional>

namespace driver {

struct RegionChannels
{
    int first;
    int last;
    // The list position a click on "Ad-Hoc" selects.
    int adHocIndex;
};

// Region codes 1 "FCC/IC" to 6 "ARIB"; nothing for 0 "Default" and unknown codes.
std::optional<RegionChannels> ChannelsOfRegion(int regionCode);

} // namespace driver
