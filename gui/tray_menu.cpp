/*
 * Turns the last survey into the tray menu's leading entries in two steps: the networks are
 * filtered, sorted and cut first, then that same list is made into entries. Neither step keeps
 * anything between calls. A network's position in the cut list is its command offset, so the
 * caller has to look a chosen command up in the very list it passed to the second step.
 */
#include "gui/tray_menu.h"

#include "gui/display_text.h"
#include "res/menus.h"

#include <algorithm>
#include <charconv>

namespace gui {

namespace {

// The signal of a survey's "%d%" text; 0 where it holds no number.
int SignalOf(const driver::SurveyNetwork& network)
{
    // Parsing stops at the percent sign, so "75%" gives 75. Text with no leading number leaves
    // value untouched, hence the 0 it starts with.
    int value = 0;
    const std::string& text = network.signal;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

QString NetworkText(const driver::SurveyNetwork& network)
{
    const QString security = network.security == driver::kSecurityNone
                                 ? QStringLiteral("open")
                                 : QString::fromStdString(network.security);
    // One arg call with all three texts fills the places in a single pass, so an SSID that itself
    // contains "%2" is shown as it is.
    return QStringLiteral("%1 (%2, %3)")
        .arg(DisplayText(network.ssid), security, QString::fromStdString(network.signal));
}

} // namespace

std::vector<driver::SurveyNetwork> TrayNetworks(const std::vector<driver::SurveyNetwork>& surveyed,
                                                const TrayMenuState& state)
{
    if (!state.adapterPresent || !state.radioOn)
        return {};
    std::vector<driver::SurveyNetwork> offered = surveyed;
    // Sorting comes before the cut, so that the networks dropped are the weakest.
    std::stable_sort(offered.begin(), offered.end(),
                     [](const auto& a, const auto& b) { return SignalOf(a) > SignalOf(b); });
    if (offered.size() > kTrayNetworks)
        offered.resize(kTrayNetworks);
    return offered;
}

std::vector<framework::PopupEntry> TrayMenuEntries(const std::vector<driver::SurveyNetwork>& offered,
                                                   const TrayMenuState& state)
{
    std::vector<framework::PopupEntry> entries;
    unsigned command = res::ID_TRAY_NETWORK;
    for (const driver::SurveyNetwork& network : offered) {
        // Matched by SSID alone: if several entries carry the joined name, all of them are
        // checked.
        const bool joined = state.connected && network.ssid == state.joinedSsid;
        entries.push_back({NetworkText(network), command++, true, joined, true});
    }
    if (offered.empty()) {
        // The list is also empty while the radio is off or the adapter gone, when a pending survey
        // must not read as a search.
        const bool searching = state.searching && state.adapterPresent && state.radioOn;
        entries.push_back({searching ? QStringLiteral("Searching…") : QStringLiteral("No networks found"), 0,
                           false, false, false});
    }
    entries.push_back({QStringLiteral("More…"), res::ID_MORE_NETWORKS, false, false, state.adapterPresent});
    entries.push_back({});
    entries.push_back({QStringLiteral("Wi-Fi"), res::ID_WIFI, true, state.adapterPresent && state.radioOn,
                       state.adapterPresent && !state.hardwareSwitch});
    return entries;
}

} // namespace gui
