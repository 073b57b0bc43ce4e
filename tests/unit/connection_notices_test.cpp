// Which tray-state changes are told to the user: none for the state found at start-up, at most one per
// change, "not connected" only after a connection and only when the next decoding still finds no link, and
// the name of the network concerned.

#include "driver/connection_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using driver::ConnectionNotices;
using driver::TrayState;

// Plays tables of tray states and decodings through a ConnectionNotices object and compares what
// comes back at each step with a short text. A step goes either to Applied, with a real tray
// state, or to Decoded, when its state is one of the three invented kDecoded values. Told turns
// the optional notice into the text compared. The order of steps matters because the object
// remembers earlier ones: a loss, or a join with WEP on, is told only by a later decoding that
// confirms it.
constexpr TrayState C = TrayState::Connected;
constexpr TrayState N = TrayState::NotConnected;
constexpr TrayState A = TrayState::NoAdapter;
constexpr TrayState W = TrayState::WepKeyError;
constexpr TrayState None = TrayState::None;

// A decoding, with or without a link, between the states applied; the last with the radio switched off.
constexpr TrayState kDecodedLinked = static_cast<TrayState>(101);
constexpr TrayState kDecodedNoLink = static_cast<TrayState>(102);
constexpr TrayState kDecodedRadioOff = static_cast<TrayState>(103);

// One call and what it must return. The steps for decodings leave name, startState and wep at
// empty values, as the loop passes none of them to Decoded.
struct Step
{
    TrayState applied;
    const char* name;
    // The start-up state as known at this step: None until it is found, then the same value for
    // the remaining applied states of the row.
    TrayState startState;
    // What is told: "" for nothing, else the kind's letter and the network's name ("C:Orchard").
    const char* told;
    // The adapter's settings have WEP on.
    bool wep = false;
};

std::string Told(const std::optional<driver::ConnectionNotice>& notice)
{
    if (!notice)
        return "";
    // Indexed by the number of the kind, so the order here must follow the enumerators, and a kind
    // added there needs an entry here. A notice without a network name still gives its letter, so
    // "R:" for a removal stays different from the "" of no notice.
    const char* kinds[] = {"C:", "D:", "W:", "R:", "O:"};
    return kinds[static_cast<int>(notice->kind)] + notice->networkName;
}

// In the second row N alone tells nothing; the decoding without a link that follows gives
// "D:Orchard", and the next one is silent because the loss has been told. In the first row a
// decoding with a link comes after N instead, so the loss is dropped and the return to C is silent
// too.
TEST(ConnectionNoticesTest, OnePerChangeAndNoneAtStartUp)
{
    // These two are decodings that must stay silent. A row that expects a notice from a decoding
    // writes the step out in full.
    const Step noLink{kDecodedNoLink, "", None, ""};
    const Step link{kDecodedLinked, "", None, ""};
    const struct
    {
        const char* what;
        std::vector<Step> steps;
    } rows[] = {
        {"started connected: the sheet's first state, the connection found at start-up, and the moment "
         "without a link while the adapter joins again with the active profile",
         {{N, "", None, ""},
          {C, "Orchard", C, ""},
          noLink,
          {N, "Orchard", C, ""},
          link,
          {C, "Orchard", C, ""},
          link}},
        {"started connected, then the link drops for good and returns",
         {{C, "Orchard", C, ""},
          noLink,
          {N, "Orchard", C, ""},
          {kDecodedNoLink, "", None, "D:Orchard"},
          noLink,
          link,
          {C, "Orchard", C, "C:Orchard"}}},
        {"started without a link: no word until it connects",
         {{N, "", None, ""}, noLink, noLink, {C, "Millhouse", N, "C:Millhouse"}}},
        {"started without an adapter, then it is plugged in and connects",
         {{N, "", None, ""}, {A, "", A, ""}, {N, "", A, ""}, noLink, noLink, {C, "Orchard", A, "C:Orchard"}}},
        {"the adapter removed while connected, even just after the link dropped, and while not connected",
         {{C, "Orchard", C, ""},
          {N, "Orchard", C, ""},
          {A, "Orchard", C, "R:Orchard"},
          {N, "Orchard", C, ""},
          noLink,
          {A, "Orchard", C, "R:"}}},
        {"the key refused, then accepted",
         {{C, "Millhouse", C, ""},
          {W, "Millhouse", C, "W:Millhouse"},
          {W, "Millhouse", C, ""},
          {C, "Millhouse", C, "C:Millhouse"}}},
        {"the link lost from the key error state",
         {{W, "Millhouse", W, ""},
          {N, "Millhouse", W, ""},
          {kDecodedNoLink, "", None, "D:Millhouse"},
          noLink}},
        {"another network joined while connected",
         {{C, "Orchard", C, ""}, {C, "Millhouse", C, "C:Millhouse"}, {C, "Millhouse", C, ""}}},
        {"a join with WEP on is told once two decodings found the link and no key error came between",
         {{N, "", None, ""},
          {N, "", N, ""},
          {C, "Millhouse", N, "", true},
          link,
          {kDecodedLinked, "", None, "C:Millhouse"},
          link,
          {C, "Millhouse", N, "", true}}},
        {"a wrong WEP key is told as the key error alone, not first as a connection",
         {{N, "", N, ""},
          {C, "Millhouse", N, "", true},
          link,
          {W, "Millhouse", N, "W:Millhouse", true},
          link,
          link}},
        {"a join read from a state the adapter has already left: the rejoin, then the key error",
         {{N, "", N, ""},
          {C, "Millhouse", N, "", true},
          noLink,
          {N, "Millhouse", N, ""},
          link,
          {W, "Millhouse", N, "W:Millhouse", true},
          link}},
        {"the key refused, then accepted, with WEP on",
         {{C, "Millhouse", C, "", true},
          {W, "Millhouse", C, "W:Millhouse", true},
          {C, "Millhouse", C, "", true},
          link,
          {kDecodedLinked, "", None, "C:Millhouse"}}},
        {"a WEP join that drops before it was told is no loss",
         {{N, "", N, ""}, {C, "Millhouse", N, "", true}, link, {N, "Millhouse", N, ""}, noLink, noLink}},
        {"the adapter removed while a WEP join waits: the removal names the network it was on",
         {{C, "Orchard", C, ""}, {C, "Millhouse", C, "", true}, {A, "Millhouse", C, "R:Millhouse"}}},
        {"the radio switched off: the link is told as gone with the radio, not as lost",
         {{C, "Orchard", C, ""},
          {N, "Orchard", C, ""},
          {kDecodedRadioOff, "", None, "O:Orchard"},
          {kDecodedRadioOff, "", None, ""},
          {C, "Orchard", C, "C:Orchard"}}},
    };
    for (const auto& row : rows) {
        // A new object for each row, since a connection, a loss or a WEP join still waiting at the
        // end of one row would change what the next row is told.
        ConnectionNotices notices;
        int index = 0;
        for (const Step& step : row.steps) {
            std::optional<driver::ConnectionNotice> notice;
            // The invented values must differ from the real tray states, or a real one would be
            // sent to Decoded. They become the pair of link and radio: linked is (true, true), no
            // link (false, true), radio off (false, false).
            if (step.applied == kDecodedLinked || step.applied == kDecodedNoLink ||
                step.applied == kDecodedRadioOff)
                notice = notices.Decoded(step.applied == kDecodedLinked, step.applied != kDecodedRadioOff);
            else
                notice = notices.Applied(step.applied, step.name, step.startState, step.wep);
            EXPECT_EQ(Told(notice), step.told) << row.what << ", step " << index;
            ++index;
        }
    }
}

} // namespace
