#include "driver/channel_regions.h"

#include <iterator>

namespace driver {
namespace {

// By region code 1..6: FCC/IC, ETSI, Spain, France, MKK, ARIB.
constexpr RegionChannels kRegions[] = {
    {1, 11, 6}, {1, 13, 6}, {10, 11, 0}, {10, 13, 0}, {14, 14, 0}, {1, 14, 6},
};

} // namespace

std::optional<RegionChannels> ChannelsOfRegion(int regionCode)
{
    if (regionCode < 1 || regionCode > static_cast<int>(std::size(kRegions)))
        return std::nullopt;
    return kRegions[regionCode - 1];
}

} // namespace driver
