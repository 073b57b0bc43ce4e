/*
 * Keeps the link only when every condition is known to hold; an unread SSID therefore means
 * applying again.
 */
#include "profiles/automatic_apply.h"

namespace profiles {

bool AutomaticApplyKeepsLink(const AdapterLink& link, const std::string& settingsSsid, bool keyHoldsSettings)
{
    if (!link.connected || !link.ssid || !keyHoldsSettings)
        return false;
    return settingsSsid.empty() || settingsSsid == "ANY" || settingsSsid == *link.ssid;
}

} // namespace profiles
