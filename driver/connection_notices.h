#pragma once
// When a change of the tray state is worth a word to the user: connected, the connection lost, the WEP key
// refused, the adapter removed. At most one notice per change, and none for the state found at start-up.
// A lost link is told only when the next decoding still finds no link: applying a profile makes the adapter
// join again, and the moment without a link that this causes is no change worth telling. A join with WEP on
// is told only once the key is known good, so that a refused key is told as that alone.

#include "driver/poll_decisions.h"

#include <optional>
#include <string>

namespace driver {

enum class NoticeKind {
    Connected,
    Disconnected,
    WepKeyError,
    AdapterRemoved,
    // The link went because the radio was switched off: no fault.
    RadioOff,
};

struct ConnectionNotice
{
    NoticeKind kind;
    // The network joined, lost or refusing the key; for a removed adapter the network it was connected to,
    // empty when it was not connected.
    std::string networkName;
};

class ConnectionNotices final
{
public:
    // A tray state was applied, with the current network name. startState is the state the poll found on
    // its first tick (None before that tick): it is what the user starts from, so it is no change.
    // joinsWithKey: the adapter's settings join with a key (WEP on, or a WPA passphrase), so that the key may
    // yet be refused.
    std::optional<ConnectionNotice> Applied(TrayState state, const std::string& networkName,
                                            TrayState startState, bool joinsWithKey);
    // The status was decoded, with or without a link, and with the radio on or off: a lost link still
    // missing is told now, and a join waiting for its key to prove good may be.
    std::optional<ConnectionNotice> Decoded(bool linked, bool radioOn);

private:
    bool m_started = false;
    // What the user was last told (or started from), and the network it named.
    TrayState m_told = TrayState::None;
    std::string m_toldName;
    bool m_lossPending = false;
    // A join not told yet, its network, and how many decodings have found the link since.
    bool m_joinPending = false;
    std::string m_joinName;
    int m_joinDecodings = 0;
};

} // namespace driver
