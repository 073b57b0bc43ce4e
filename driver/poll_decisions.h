#pragma once
// What the status poll decides from tick to tick, apart from what it reads and what it draws: the first
// tick, the adapter's removal and return, the decoding and survey countdowns, and when a tray state is
// applied. The main sheet asks and then carries out the answer.

#include <cstdint>

namespace driver {

enum class TrayState : int {
    None = 0,
    Connected = 1,
    NotConnected = 2,
    NoAdapter = 3,
    WepKeyError = 4,
};

// How the pages' controls are enabled for the adapter's state.
enum class GateMode : int {
    NoAdapter = 1,
    NotConnected = 2,
    Connected = 3,
};

GateMode GateModeFor(TrayState state);

// The tray state of an adapter that is present: connected (15) with a key error while it joins with a key
// (WEP on, or a WPA passphrase) is the key error state.
TrayState TrayStateFor(uint16_t connectionState, bool keyError, bool joinsWithKey);

class PollDecisions final
{
public:
    enum class TrayAction {
        Keep,        // the state applied last still holds
        Apply,       // show the new state: icon, versions, controls, settings record
        AwaitReturn, // a new network name: the next tick's return handling comes first
    };

    // True on the first tick only.
    bool FirstTick();
    // The adapter could not be opened; silent: its driver did not answer in time. True when that makes the
    // adapter missing: at once where no driver serves it or the open was refused, but for a silence only when
    // the open of the tick before was silent too, since a driver slow under load can miss the deadline once.
    bool OpenFailed(bool silent);
    // The adapter is missing: true when the no-adapter state is new and is to be applied now.
    bool AdapterMissing();
    // The adapter opened: true when this tick runs the return handling, because the adapter has just come
    // back or because it joined a network of another name. The tray state is applied afresh after it.
    bool ReturnHandlingDue();
    // True on the ticks that decode the status: every second tick, the first included.
    bool DecodeDue();
    // The decoder read, while connected, a network name other than the current one.
    void NetworkNameChanged() { m_networkNameChanged = true; }
    bool networkNameChanged() const { return m_networkNameChanged; }
    // The tray state found this tick.
    TrayAction TrayStateFound(TrayState state);
    // At the end of the tick: true when a survey is due (the first not-connected tick, then every 30th).
    bool SurveyDue();

    TrayState current() const { return m_current; }
    TrayState lastApplied() const { return m_lastApplied; }
    // The state the first tick found (the adapter missing, or the tray state of a present one); None before.
    TrayState firstFound() const { return m_firstFound; }

private:
    bool m_firstTick = true;
    int m_decodeCountdown = 2;
    int m_surveyCountdown = 30;
    TrayState m_current = TrayState::None;
    TrayState m_lastApplied = TrayState::None;
    TrayState m_firstFound = TrayState::None;
    bool m_networkNameChanged = false;
    // The last open failed by the driver's silence.
    bool m_silentOpen = false;
};

} // namespace driver
