#pragma once
// When a change of the tray state is worth a word to the user: connected, the connection lost, the WEP key
// refused, the adapter removed. At most one notice per change, and none for the state found at start-up.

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

private:
    bool m_started = false;
    TrayState m_last = TrayState::None;
    std::string m_lastName;
};

} // namespace driver
