#include "driver/connection_notices.h"

#include <utility>

namespace driver {
namespace {

bool Linked(TrayState state)
{
    return state == TrayState::Connected || state == TrayState::WepKeyError;
}

// The first decoding after a join reads the adapter afresh, and the tray state of that tick, read with the
// key error, follows it; a second decoding with no key error applied in between finds the key good.
constexpr int kJoinDecodings = 2;

} // namespace

std::optional<ConnectionNotice> ConnectionNotices::Applied(TrayState state, const std::string& networkName,
                                                           TrayState startState, bool joinsWithKey)
{
    // The state the sheet shows before the poll has read the adapter is no state of the adapter.
    if (startState == TrayState::None)
        return std::nullopt;
    if (!m_started) {
        m_started = true;
        m_told = startState;
        m_toldName = networkName;
    }
    m_lossPending = false;
    const bool joining = std::exchange(m_joinPending, false);
    if (state == TrayState::NotConnected) {
        // Told at the next decoding, if the link is still missing then.
        m_lossPending = Linked(m_told);
        if (!m_lossPending)
            m_told = state;
        return std::nullopt;
    }
    if (state == TrayState::Connected && joinsWithKey &&
        !(m_told == TrayState::Connected && m_toldName == networkName)) {
        m_joinPending = true;
        m_joinName = networkName;
        m_joinDecodings = 0;
        return std::nullopt;
    }
    const TrayState told = std::exchange(m_told, state);
    const std::string toldName = std::exchange(m_toldName, networkName);
    switch (state) {
    case TrayState::Connected:
        if (told == TrayState::Connected && toldName == networkName)
            return std::nullopt;
        return ConnectionNotice{NoticeKind::Connected, networkName};
    case TrayState::WepKeyError:
        if (told == TrayState::WepKeyError)
            return std::nullopt;
        return ConnectionNotice{NoticeKind::WepKeyError, networkName};
    case TrayState::NoAdapter:
        if (told == TrayState::NoAdapter)
            return std::nullopt;
        // The network the adapter was on, told or still waiting for its key to prove good.
        if (joining)
            return ConnectionNotice{NoticeKind::AdapterRemoved, m_joinName};
        return ConnectionNotice{NoticeKind::AdapterRemoved, Linked(told) ? toldName : std::string()};
    case TrayState::NotConnected:
    case TrayState::None:
        break;
    }
    return std::nullopt;
}

std::optional<ConnectionNotice> ConnectionNotices::Decoded(bool linked, bool radioOn)
{
    if (m_joinPending) {
        m_joinDecodings = linked ? m_joinDecodings + 1 : 0;
        if (m_joinDecodings < kJoinDecodings)
            return std::nullopt;
        m_joinPending = false;
        m_told = TrayState::Connected;
        m_toldName = m_joinName;
        return ConnectionNotice{NoticeKind::Connected, m_joinName};
    }
    if (!m_lossPending || linked)
        return std::nullopt;
    m_lossPending = false;
    m_told = TrayState::NotConnected;
    return ConnectionNotice{radioOn ? NoticeKind::Disconnected : NoticeKind::RadioOff, m_toldName};
}

} // namespace driver
