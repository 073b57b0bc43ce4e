#pragma once
// The main sheet's status poll: once a second it follows the adapter's presence, link, Zero Configuration
// state and surveys, decodes the status every second tick and derives the tray state. It reads the driver
// and keeps what it needs from tick to tick; what it finds it hands to a StatusView, which shows it.

#include "driver/poll_decisions.h"
#include "driver/status_logic.h"
#include "driver/status_texts.h"
#include "driver/survey_network.h"
#include "gui/sheet_state.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui {

// The Version page's texts from the driver; nothing where the query failed (the text stays as it was).
struct VersionTexts
{
    std::optional<std::string> driver;
    std::optional<std::string> firmware;
    std::optional<std::string> hardware;
};

// The results of a survey the poll collected.
struct SurveyResults
{
    uint32_t count = 0;
    std::vector<driver::SurveyNetwork> networks;
};

// What the poll shows, and where: the main sheet implements it.
class StatusView
{
public:
    // The Status page's texts changed. adapterGone: the texts of a missing adapter, which also clear the
    // power level.
    virtual void ShowStatusTexts(const driver::StatusTexts& texts, bool adapterGone) = 0;
    // A decoding ended; linked while the adapter is connected. Once a decoding, changed or not.
    virtual void StatusDecoded(bool linked) = 0;
    // The radio button shows where the adapter has no hardware switch.
    virtual void ShowRadioButton(bool shown) = 0;
    // The driver-side versions; nothing while no adapter is present ("not exist").
    virtual void ShowVersions(const std::optional<VersionTexts>& texts) = 0;
    virtual void ShowTrayState(driver::TrayState state) = 0;
    // Enables the pages' controls for the adapter's state; zeroConfigHolds leaves the adapter's pages alone.
    virtual void GatePages(driver::GateMode mode, bool zeroConfigHolds) = 0;
    // Gates the pages whose windows exist for the Zero Configuration state (enable: the utility manages the
    // adapter); returns which were reached: 1 Profile Setting, 2 Link Test, 4 Site Survey.
    virtual int GatePagesForZeroConfig(bool enable) = 0;
    // The Site Survey page: whether its window exists, its controls, its list emptied for a survey under way,
    // and a survey's end (results: nothing when the results could not be read).
    virtual bool SurveyPageShown() const = 0;
    virtual void EnableSurvey(bool enable) = 0;
    virtual void SurveyStarted(bool enableControls) = 0;
    virtual void ShowSurvey(const std::optional<SurveyResults>& results) = 0;
    // No adapter: the list and its count go empty together.
    virtual void DropSurvey() = 0;
    // The adapter came back, its driver told that the utility configures it: the tray icon returns and, when
    // its radio was switched on, the active profile goes to it.
    virtual void AdapterReturned(bool radioSwitchedOn) = 0;
    // The settings record read again from the adapter parameter key.
    virtual void LoadDriverParameters() = 0;
    virtual void RunLater(int milliseconds, std::function<void()> function) = 0;

protected:
    ~StatusView() = default;
};

class StatusPoll final
{
public:
    StatusPoll(SheetState& state, StatusView& view);

    // At the sheet's initialisation: no pages gated, no survey waiting, an empty link-quality ring.
    void Reset();
    // True on the first tick only.
    bool FirstTick() { return m_poll.FirstTick(); }
    // A tick waiting out a pause: ticks that arrive meanwhile are skipped, as they would queue up behind it.
    bool busy() const { return m_pollBusy; }
    // One tick of the poll.
    void Tick();
    // Reads the connection and shows it: mode 1 for a missing adapter, 2 for a present one.
    void DecodeStatus(int mode);
    void RefreshVersionTexts(int mode);
    void GatePages(driver::GateMode mode);
    // Asks the adapter for a survey; the next tick after it collects the results.
    void StartSurvey();
    // A survey was asked for and its results are not collected yet.
    bool surveyPending() const { return m_scanPending; }

    const driver::PollDecisions& decisions() const { return m_poll; }

private:
    void returnHandling(int attempt);
    void continueTick();
    void sampleLinkQuality();
    void followZeroConfig();
    void collectSurvey();
    void readRadioSwitch();
    void updateTrayState();
    void finishSurvey();
    void dropSurvey();
    bool zeroConfigHolds() const;

    SheetState& m_state;
    StatusView& m_view;
    driver::PollDecisions m_poll;
    // Which pages were gated for the current Zero Configuration state: 1 Profile Setting, 2 Link Test,
    // 4 Site Survey.
    int m_pageGatingMask = 0;
    bool m_scanPending = false;
    // The adapter went away: its return surveys again, whatever the connection.
    bool m_surveyOnReturn = false;
    driver::LinkQualityRing m_linkQualityRing;
    bool m_sampleValid = false;
    int m_averageQuality = 0;
    int m_signalValue = 0;
    // What the decoder last read of the mode and the network name.
    bool m_adHoc = false;
    std::string m_ssid;
    // The driver has reported the connection state since the sheet started: before that the sheet's state
    // is no reading of the adapter's.
    bool m_linkStateRead = false;
    unsigned m_surveysCollected = 0;
    bool m_pollBusy = false;
    // What the Status page shows, as the last decoding left it.
    driver::StatusTexts m_shown;
};

} // namespace gui
