/*
 * Keeps the small state machine behind the status poll: flags, two countdowns and the tray states
 * found, applied and first seen. On a tick the adapter is either missing or opened, and an opened
 * one goes through the return handling before its tray state is judged. The answers change the
 * state as they are given, so each question is asked once per tick.
 */
#include "driver/poll_decisions.h"

#include "driver/status_logic.h"

#include <utility>

namespace driver {

GateMode GateModeFor(TrayState state)
{
    switch (state) {
    case TrayState::NoAdapter:
        return GateMode::NoAdapter;
    case TrayState::NotConnected:
        return GateMode::NotConnected;
    default:
        return GateMode::Connected;
    }
}

TrayState TrayStateFor(uint16_t connectionState, bool keyError, bool joinsWithKey)
{
    if (connectionState != kConnected)
        return TrayState::NotConnected;
    return keyError && joinsWithKey ? TrayState::WepKeyError : TrayState::Connected;
}

bool PollDecisions::FirstTick()
{
    return std::exchange(m_firstTick, false);
}

bool PollDecisions::OpenFailed(bool silent)
{
    // A refused open answers true at once and leaves the flag alone. A silent one answers with the
    // old flag and sets it, so the first silence gives false and the next true.
    return !silent || std::exchange(m_silentOpen, true);
}

bool PollDecisions::AdapterMissing()
{
    m_current = TrayState::NoAdapter;
    if (m_firstFound == TrayState::None)
        m_firstFound = m_current;
    if (m_lastApplied == TrayState::NoAdapter)
        return false;
    m_lastApplied = TrayState::NoAdapter;
    return true;
}

bool PollDecisions::ReturnHandlingDue()
{
    // The adapter did open, so an earlier silence no longer counts towards a missing adapter.
    m_silentOpen = false;
    // Either way the tray state found after it is applied afresh, and the return is handled once.
    if (std::exchange(m_networkNameChanged, false) || m_lastApplied == TrayState::NoAdapter) {
        // None matches no state found later, which forces the next TrayStateFound to answer Apply.
        m_lastApplied = TrayState::None;
        return true;
    }
    return false;
}

bool PollDecisions::DecodeDue()
{
    // From 2 the count runs 1 (due), 0 (reset to 2), 1 (due).
    if (--m_decodeCountdown == 1)
        return true;
    if (m_decodeCountdown == 0)
        m_decodeCountdown = 2;
    return false;
}

PollDecisions::TrayAction PollDecisions::TrayStateFound(TrayState state)
{
    m_current = state;
    if (m_firstFound == TrayState::None)
        m_firstFound = state;
    // m_lastApplied stays as it is here; ReturnHandlingDue clears the name flag on the next tick.
    if (m_networkNameChanged)
        return TrayAction::AwaitReturn;
    if (m_lastApplied == state)
        return TrayAction::Keep;
    m_lastApplied = state;
    return TrayAction::Apply;
}

bool PollDecisions::SurveyDue()
{
    if (m_current != TrayState::NotConnected)
        return false;
    // Counting from 30, the first call gives 29 and is due; the thirtieth gives 0 and resets, so
    // the next is due again. Ticks in other states leave the count where it stands.
    const bool due = --m_surveyCountdown == 29;
    if (m_surveyCountdown == 0)
        m_surveyCountdown = 30;
    return due;
}

} // namespace driver
