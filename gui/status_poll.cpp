#include "gui/status_poll.h"

#include "driver/adapter_discovery.h"
#include "driver/decoders.h"
#include "driver/driver_channel.h"
#include "driver/driver_commands.h"
#include "platform/os_version_code.h"
#include "profiles/adapter_settings.h"

#include <utility>

using namespace driver;

namespace gui {

namespace {

constexpr int kExternalConfigAttempts = 3;
constexpr int kRetryPauseMs = 500;
constexpr int kSearchDelayMs = 3000;
constexpr int kAllPagesGated = 7;

} // namespace

StatusPoll::StatusPoll(SheetState& state, StatusView& view) : m_state(state), m_view(view) {}

void StatusPoll::Reset()
{
    m_pageGatingMask = 0;
    m_scanPending = false;
    m_linkStateRead = false;
    m_linkQualityRing.reset();
}

bool StatusPoll::zeroConfigHolds() const
{
    return platform::OsVersionCode() == platform::kOsWindowsXp && m_state.zeroConfigManaged;
}

void StatusPoll::Tick()
{
    bool silent = false;
    if (!ReopenAdapter(&silent)) {
        // A driver silent once may be slow under load rather than gone: the tick is left out, the shown
        // state kept.
        if (!m_poll.OpenFailed(silent))
            return;
        m_state.trayState = TrayState::NoAdapter;
        if (m_poll.AdapterMissing()) {
            m_view.ShowTrayState(TrayState::NoAdapter);
            DecodeStatus(1);
            RefreshVersionTexts(1);
            GatePages(GateMode::NoAdapter);
            dropSurvey();
        }
        return;
    }
    if (m_poll.ReturnHandlingDue()) {
        // The adapter has just returned, or it joined a network of another name: its settings go again,
        // and the tray state is applied afresh afterwards.
        CloseAdapter();
        OpenAdapter();
        if (!LeftToZeroConfig() && AdapterHandle() != platform::kInvalidDevice) {
            returnHandling(1);
            return;
        }
        returnHandling(kExternalConfigAttempts + 1);
        return;
    }
    continueTick();
}

// Tells the driver that the utility configures the adapter, up to three attempts half a second apart,
// then finishes the return of the adapter and the tick. The pauses leave the window responsive.
void StatusPoll::returnHandling(int attempt)
{
    if (attempt <= kExternalConfigAttempts) {
        DriverCommandBlock block;
        if (!SetU16(block, CMD_EXTERNAL_CONFIG, 0, false)) {
            m_pollBusy = true;
            m_view.RunLater(kRetryPauseMs, [this, attempt] { returnHandling(attempt + 1); });
            return;
        }
    }
    m_pollBusy = false;
    DriverCommandBlock block;
    // The adapter may not be the one that left: its radio switch is read again.
    if (Query(block, CMD_RADIO_STATE, 2))
        m_state.hardwareSwitch = block.data()[1] == 1 ? 1 : 0;
    m_view.AdapterReturned(SetU16(block, CMD_RADIO, 1));
    m_state.radioOn = 1;
    continueTick();
}

void StatusPoll::continueTick()
{
    sampleLinkQuality();
    if (platform::OsVersionCode() == platform::kOsWindowsXp)
        followZeroConfig();
    collectSurvey();
    if (m_poll.DecodeDue())
        DecodeStatus(2);
    readRadioSwitch();
    updateTrayState();
    const bool returned = std::exchange(m_surveyOnReturn, false);
    if ((m_poll.SurveyDue() || returned) && m_view.SurveyPageShown())
        StartSurvey();
}

void StatusPoll::sampleLinkQuality()
{
    DriverCommandBlock block;
    if (!Query(block, CMD_LINK_QUALITY))
        return;
    m_averageQuality = m_linkQualityRing.add(block.data()[0]);
    m_signalValue = block.data()[4];
    m_sampleValid = true;
}

void StatusPoll::followZeroConfig()
{
    const int managed = ZeroConfigManages();
    if (m_pageGatingMask != kAllPagesGated)
        m_pageGatingMask |= m_view.GatePagesForZeroConfig(managed == 0);
    if (managed != m_state.zeroConfigManaged) {
        m_pageGatingMask = 0;
        m_state.zeroConfigManaged = managed;
        DriverCommandBlock block;
        SetU16(block, CMD_EXTERNAL_CONFIG, managed == 1 ? 1 : 0, false);
    }
}

void StatusPoll::collectSurvey()
{
    if (!m_scanPending)
        return;
    m_scanPending = false;
    DriverCommandBlock block;
    std::optional<SurveyResults> results;
    if (Query(block, CMD_SCAN_RESULTS)) {
        ++m_surveysCollected;
        results = SurveyResults{block.u32(0), SurveyNetworks(block)};
    }
    m_view.ShowSurvey(results);
}

// Without the adapter no network is known: the list and its count go empty together, and the results of a
// survey under way are not waited for. The adapter's return surveys afresh.
void StatusPoll::dropSurvey()
{
    m_scanPending = false;
    m_surveyOnReturn = true;
    m_view.DropSurvey();
}

void StatusPoll::readRadioSwitch()
{
    m_view.ShowRadioButton(!m_state.hardwareSwitch);
    if (m_state.hardwareSwitch) {
        DriverCommandBlock block;
        if (Query(block, CMD_RADIO_STATE, 2))
            m_state.radioOn = block.data()[0] != 0 ? 1 : 0;
    }
}

void StatusPoll::updateTrayState()
{
    // A driver slow under load may fail the first readings: the tray keeps what it shows until the state is
    // read, and the state the user starts from is one the driver reported.
    if (!m_linkStateRead)
        return;
    bool keyError = false;
    if (m_state.connectionState == kConnected) {
        DriverCommandBlock block;
        if (!Query(block, CMD_WEP_KEY_ERROR))
            return;
        keyError = block.data()[0] != 0;
    }
    const TrayState state =
        TrayStateFor(m_state.connectionState, keyError, profiles::JoinsWithKey(m_state.record));
    m_state.trayState = state;
    switch (m_poll.TrayStateFound(state)) {
    case PollDecisions::TrayAction::Keep:
        return;
    case PollDecisions::TrayAction::AwaitReturn:
        // The return handling of the next tick applies the profile before the tray shows the connection.
        m_view.LoadDriverParameters();
        return;
    case PollDecisions::TrayAction::Apply:
        m_view.ShowTrayState(state);
        RefreshVersionTexts(2);
        GatePages(GateModeFor(state));
        m_view.LoadDriverParameters();
        return;
    }
}

void StatusPoll::DecodeStatus(int mode)
{
    if (mode == 1) {
        m_shown = NoDeviceTexts(m_shown);
        m_view.ShowStatusTexts(m_shown, true);
    } else if (AdapterHandle() != platform::kInvalidDevice) {
        // A query that fails leaves what it would have set as it was: the mode, the name and the rest.
        StatusReadings readings;
        DriverCommandBlock block;
        if (Query(block, CMD_NETWORK_TYPE)) {
            m_adHoc = block.u16(0) == 0;
            readings.adHoc = m_adHoc;
        }
        if (Query(block, CMD_TX_RATE))
            readings.rate = block.u16(0);
        if (Query(block, CMD_CHANNEL))
            readings.channel = block.data()[0];
        if (Query(block, CMD_SSID)) {
            m_ssid = SsidText(block);
            readings.ssid = m_ssid;
        }
        if (m_adHoc && m_state.networkName != m_ssid)
            m_state.networkName = m_ssid;
        if (Query(block, CMD_MAC_ADDRESS))
            readings.macAddress = MacText(block.data());
        if (Query(block, CMD_CONNECTION_STATE)) {
            m_linkStateRead = true;
            m_state.connectionState = block.u16(0);
            readings.connectionState = m_state.connectionState;
            if (m_state.connectionState == kConnected) {
                if (Query(block, CMD_CURRENT_BSSID))
                    readings.bssid = MacText(block.data());
                if (m_state.networkName != m_ssid) {
                    // A new network name: the next tick goes through the return of the adapter once.
                    m_state.networkName = m_ssid;
                    m_poll.NetworkNameChanged();
                }
            }
        }
        // The sample is used up: a tick whose sample fails must not show it again.
        if (std::exchange(m_sampleValid, false))
            readings.sample = LinkSample{m_averageQuality, m_signalValue};
        readings.currentState = m_state.connectionState;
        readings.radioOn = m_state.radioOn != 0;
        readings.hardwareSwitch = m_state.hardwareSwitch != 0;
        const StatusTexts texts = DecodedStatusTexts(m_shown, readings);
        if (texts != m_shown) {
            m_shown = texts;
            m_view.ShowStatusTexts(m_shown, false);
        }
    }
    m_view.StatusDecoded(mode == 2 && AdapterHandle() != platform::kInvalidDevice &&
                         m_state.connectionState == kConnected);
}

void StatusPoll::RefreshVersionTexts(int mode)
{
    if (mode == 1) {
        m_view.ShowVersions(std::nullopt);
        return;
    }
    VersionTexts texts;
    DriverCommandBlock block;
    if (Query(block, CMD_DRIVER_VERSION, 4))
        texts.driver = DriverVersionText(block);
    if (Query(block, CMD_FIRMWARE_VERSION, 4))
        texts.firmware = FirmwareVersionText(block);
    if (Query(block, CMD_HARDWARE_ID))
        texts.hardware = HardwareIdText(block);
    m_view.ShowVersions(texts);
}

void StatusPoll::GatePages(GateMode mode)
{
    m_view.GatePages(mode, zeroConfigHolds());
}

void StatusPoll::StartSurvey()
{
    if (!ReopenAdapter())
        return;
    if (zeroConfigHolds())
        return;
    m_view.EnableSurvey(false);
    DriverCommandBlock block;
    block.setCode(CMD_SCAN);
    if (!Exchange(IOCTL_SET, block))
        return;
    if (m_state.scanDelay) {
        // The user asked: give the adapter time to listen on every channel, without freezing the window.
        m_state.scanDelay = false;
        m_view.RunLater(kSearchDelayMs, [this, collected = m_surveysCollected] {
            // A survey the poll collected meanwhile is fresher than the empty list this one would leave.
            if (collected == m_surveysCollected)
                finishSurvey();
            else
                m_scanPending = true;
        });
        return;
    }
    finishSurvey();
}

void StatusPoll::finishSurvey()
{
    // The poll may have gated the page while the survey waited (the adapter went away, or the Zero
    // Configuration service took it): its controls come back only where the poll would allow them.
    m_view.SurveyStarted(m_state.trayState != TrayState::NoAdapter && !zeroConfigHolds());
    m_scanPending = true;
}

} // namespace gui
