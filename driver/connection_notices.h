#pragma once
// When a change of the tray state is worth a word to the user: connected, the connection lost, the WEP key
// refused, the adapter removed. At most one notice per change, and none for the state found at start-up.
// A lost link is told only when the next decoding still finds no link: applying a profile makes the adapter
// join again, and the moment without a link that this causes is no change worth telling.

#include "driver/poll_decisions.h"

#include <optional>
#include <string>

namespace driver {

enum class NoticeKind {
    Connected,
    Disconnected,
    WepKeyError,
    AdapterRemoved,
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
    std::optional<ConnectionNotice> Applied(TrayState state, const std::string& networkName,
                                            TrayState startState);
    // The status was decoded, with or without a link: a lost link still missing is told now.
    std::optional<ConnectionNotice> Decoded(bool linked);

private:
    bool m_started = false;
    // What the user was last told (or started from), and the network it named.
    TrayState m_told = TrayState::None;
    std::string m_toldName;
    bool m_lossPending = false;
};

} // namespace driver
