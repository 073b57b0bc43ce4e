#pragma once
// Whether an apply that the user did not ask for (at start, when the adapter returns, on the first visit to
// the Profile Setting page) can leave the adapter as it is: downloading the settings ends with CMD_APPLY,
// which makes the adapter leave its network and join again.

#include <optional>
#include <string>

namespace profiles {

struct AdapterLink
{
    // The adapter reports the connected state (15).
    bool connected = false;
    // The SSID it reports, when it could be read.
    std::optional<std::string> ssid;
};

// True when the link is up on the network the settings name ("ANY" and the empty name take any network, as
// the driver does) and the adapter parameter key already holds those settings, which the driver runs with:
// applying them again would only drop the link.
bool AutomaticApplyKeepsLink(const AdapterLink& link, const std::string& settingsSsid, bool keyHoldsSettings);

} // namespace profiles
