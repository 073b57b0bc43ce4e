#include "driver/connection_notices.h"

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
        m_last = startState;
        m_lastName = networkName;
    }
    const TrayState last = m_last;
    const std::string lastName = m_lastName;
    m_last = state;
    m_lastName = networkName;
    switch (state) {
    case TrayState::Connected:
        if (last == TrayState::Connected && lastName == networkName)
            return std::nullopt;
        return ConnectionNotice{NoticeKind::Connected, networkName};
    case TrayState::NotConnected:
        if (!Linked(last))
            return std::nullopt;
        return ConnectionNotice{NoticeKind::Disconnected, lastName};
    case TrayState::WepKeyError:
        if (last == TrayState::WepKeyError)
            return std::nullopt;
        return ConnectionNotice{NoticeKind::WepKeyError, networkName};
    case TrayState::NoAdapter:
        if (last == TrayState::NoAdapter)
            return std::nullopt;
        return ConnectionNotice{NoticeKind::AdapterRemoved, Linked(last) ? lastName : std::string()};
    case TrayState::None:
        break;
    }
    return std::nullopt;
}

} // namespace driver
