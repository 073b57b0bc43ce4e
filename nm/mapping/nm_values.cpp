/*
 * Looks up an access point by its object path, with null both for an unlisted path and for one
 * still without properties.
 */
#include "nm/mapping/nm_values.h"

#include <algorithm>

namespace nm {

const AccessPoint* FindAccessPoint(const WifiDevice& device, const std::string& path)
{
    const auto it = std::find_if(device.accessPoints.begin(), device.accessPoints.end(),
                                 [&](const ListedAccessPoint& listed) { return listed.path == path; });
    return it == device.accessPoints.end() || !it->properties ? nullptr : &*it->properties;
}

} // namespace nm
