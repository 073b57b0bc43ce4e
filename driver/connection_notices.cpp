#include "driver/connection_notices.h"

#include <utility>

namespace driver {
namespace {

bool Linked(TrayState state)
{
    return state == TrayState::Connected || state == TrayState::WepKeyError;
}

} // namespace

std::optional<ConnectionNotice> ConnectionNotices::Applied(TrayState state, const std::string& networkName,
                                                           TrayState startState)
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
    if (state == TrayState::NotConnected) {
        // Told at the next decoding, if the link is still missing then.
        m_lossPending = Linked(m_told);
        if (!m_lossPending)
            m_told = state;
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
        return ConnectionNotice{NoticeKind::AdapterRemoved, Linked(told) ? toldName : std::string()};
    case TrayState::NotConnected:
    case TrayState::None:
        break;
    }
    return std::nullopt;
}

std::optional<ConnectionNotice> ConnectionNotices::Decoded(bool linked)
{
    if (!m_lossPending || linked)
        return std::nullopt;
    m_lossPending = false;
    m_told = TrayState::NotConnected;
    return ConnectionNotice{NoticeKind::Disconnected, m_toldName};
}

} // namespace driver
