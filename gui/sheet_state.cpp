/*
 * Builds the selection a pick leaves in the shared state; a shorter SSID stays whole.
 */
#include "gui/sheet_state.h"

namespace gui {

SurveySelection SurveySelectionOf(const driver::SurveyNetwork& network)
{
    return {network.ssid.substr(0, 32), network.kind, network.channel, network.security,
            driver::BssidWithoutColons(network.bssid)};
}

} // namespace gui
