#pragma once
// What the tray menu shows above its own items: the networks of the last survey the poll collected, the way
// to the Site Survey tab, and the radio's switch. Built from what the poll already knows, with no exchange
// with the driver.

#include "driver/survey_network.h"
#include "framework/notify_icon.h"

#include <string>
#include <vector>

namespace gui {

// The most networks the menu lists; the rest are a "More…" away, on the Site Survey tab.
constexpr size_t kTrayNetworks = 10;

// The adapter as the menu shows it.
struct TrayMenuState
{
    bool adapterPresent = false;
    bool radioOn = true;
    // The adapter has a switch of its own: the radio is not switched from here.
    bool hardwareSwitch = false;
    // Joined to a network, and its SSID bytes.
    bool connected = false;
    std::string joinedSsid;
    // A survey is under way: its networks are listed at the menu's next opening.
    bool searching = false;
};

// How long the networks of a survey are fresh: an opening of the menu after that asks for another survey.
constexpr int kTrayNetworksFreshMs = 30000;

// The networks the menu offers, the strongest first (in survey order among equals), at most kTrayNetworks;
// none while no adapter is present or its radio is off. The item of the n-th has command
// res::ID_TRAY_NETWORK + n.
std::vector<driver::SurveyNetwork> TrayNetworks(const std::vector<driver::SurveyNetwork>& surveyed,
                                                const TrayMenuState& state);

// The menu's leading entries for those networks: each reads its SSID as the survey list shows it, its
// security and its signal, the joined one checked; "No networks found" (or "Searching…" while a survey is
// under way), disabled, when there are none; "More…"; then "Wi-Fi", checked while the radio is on.
std::vector<framework::PopupEntry> TrayMenuEntries(const std::vector<driver::SurveyNetwork>& offered,
                                                   const TrayMenuState& state);

} // namespace gui
