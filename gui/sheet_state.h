#pragma once
// What the main sheet shares with the other windows of the utility. Windows include this header (and the
// sheet's services, gui/page_services.h), never the main sheet's own.

#include "driver/poll_decisions.h"
#include "driver/survey_network.h"
#include "profiles/adapter_settings.h"

#include <cstdint>
#include <string>

namespace gui {

// The network last chosen on the Site Survey page.
struct SurveySelection
{
    std::string ssid;     // at most 32 bytes
    std::string kind;     // "AP" or "IBSS"
    std::string channel;  // decimal text
    std::string security; // a security text of the survey list: "None", "WEP", "WPA2-PSK", ...
    std::string bssid;    // twelve hexadecimal digits, no colons
};

// The selection a surveyed network makes: its SSID cut to 32 bytes, its BSSID without colons.
SurveySelection SurveySelectionOf(const driver::SurveyNetwork& network);

struct SheetState
{
    // The adapter's parameters in driver form, as last applied or loaded.
    profiles::AdapterSettings record;
    // The last code read by the connection-state query; 15 is connected.
    uint16_t connectionState = 0;
    driver::TrayState trayState = driver::TrayState::None;
    int radioOn = 1;
    int hardwareSwitch = 0;
    // Set by the Zero Configuration check on Windows XP: the service manages the adapter.
    int zeroConfigManaged = 0;
    // Set when the user pressed Search: the survey waits for the adapter to listen on every channel.
    bool scanDelay = false;
    SurveySelection surveySelection;
    // Set while the name dialog and the profile sheet start from the survey selection.
    bool surveyFlag = false;
    // The network type the profile sheet's Configuration page edits (0 Ad-Hoc, 1 Infrastructure), read by
    // its Security page.
    int editedNetworkType = 1;
    // The current network name; it feeds the tray tip.
    std::string networkName;
};

} // namespace gui
