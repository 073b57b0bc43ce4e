// The main sheet's status poll: once a second it follows the adapter's presence, link, Zero
// Configuration state and surveys, decodes the status every second tick and derives the tray state.

#include "driver/adapter_discovery.h"
#include "driver/decoders.h"
#include "driver/driver_channel.h"
#include "driver/driver_commands.h"
#include "driver/survey_network.h"
#include "gui/display_text.h"
#include "gui/main_sheet.h"
#include "platform/os_version_code.h"
#include "profiles/profile_store.h"
#include "res/icons.h"

#include <utility>

using namespace driver;
using namespace framework;

namespace {

constexpr int kExternalConfigAttempts = 3;
constexpr int kRetryPauseMs = 500;
constexpr int kSearchDelayMs = 3000;
constexpr int kAllPagesGated = 7;

QString Percent(int value)
{
    return QString::number(value) + QLatin1Char('%');
}

bool ProfilesExist()
{
    return profiles::GetProfileInt("Profile", "Entries", 0) != 0;
}

bool ZeroConfigHolds(const gui::SheetState& state)
{
    return platform::OsVersionCode() == platform::kOsWindowsXp && state.zeroConfigManaged;
}

} // namespace

void CK9172uiDlg::OnTimer(int id)
{
    if (m_poll.FirstTick() && m_signal != 's')
        hideToTray();
    if (id != kPollTimer || m_pollBusy)
        return;
    // Shown from a timer of their own: a notice box waiting for its OK must not hold up the poll.
    RunLater(0, [this] { showStoreNotices(); });
    pollTick();
}

void CK9172uiDlg::pollTick()
{
    if (!ReopenAdapter()) {
        m_state.trayState = TrayState::NoAdapter;
        if (m_poll.AdapterMissing()) {
            ApplyTrayState(TrayState::NoAdapter);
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
void CK9172uiDlg::returnHandling(int attempt)
{
    if (attempt <= kExternalConfigAttempts) {
        DriverCommandBlock block;
        if (!SetU16(block, CMD_EXTERNAL_CONFIG, 0, false)) {
            m_pollBusy = true;
            RunLater(kRetryPauseMs, [this, attempt] { returnHandling(attempt + 1); });
            return;
        }
    }
    m_pollBusy = false;
    m_tray.add(res::IDI_CONNECTED, QString());
    DriverCommandBlock block;
    // The adapter may not be the one that left: its radio switch is read again.
    if (Query(block, CMD_RADIO_STATE, 2))
        m_state.hardwareSwitch = block.data()[1] == 1 ? 1 : 0;
    if (SetU16(block, CMD_RADIO, 1)) {
        // At start, and when the adapter returns or joins another network: a link that is already up with the
        // active profile's settings stays up.
        ApplyKeepingLink();
        m_statusPage.ShowRadioOn();
    }
    m_state.radioOn = 1;
    continueTick();
}

void CK9172uiDlg::continueTick()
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
    if ((m_poll.SurveyDue() || returned) && m_surveyPage.isCreated())
        SendMessage(gui::WM_START_SURVEY);
}

void CK9172uiDlg::sampleLinkQuality()
{
    DriverCommandBlock block;
    if (!Query(block, CMD_LINK_QUALITY))
        return;
    m_sampleValid = false;
    m_averageQuality = m_linkQualityRing.add(block.data()[0]);
    m_signalValue = block.data()[4];
    m_sampleValid = true;
}

void CK9172uiDlg::followZeroConfig()
{
    const int managed = ZeroConfigManages();
    if (m_pageGatingMask != kAllPagesGated) {
        const bool enable = managed == 0;
        if (m_profilePage.isCreated()) {
            m_pageGatingMask |= 1;
            if (enable)
                enableProfilePage();
            else
                m_profilePage.EnableProfileControls(false, false);
        }
        if (m_linkTestPage.isCreated()) {
            m_pageGatingMask |= 2;
            // A running test keeps its controls (Stop always works); its end sets them for the state then.
            if (!m_linkTestPage.TestRunning())
                m_linkTestPage.EnableTestControls(enable && m_state.trayState == TrayState::Connected, false);
        }
        if (m_surveyPage.isCreated()) {
            m_pageGatingMask |= 4;
            m_surveyPage.EnableSurveyControls(enable);
        }
    }
    if (managed != m_state.zeroConfigManaged) {
        m_pageGatingMask = 0;
        m_state.zeroConfigManaged = managed;
        DriverCommandBlock block;
        SetU16(block, CMD_EXTERNAL_CONFIG, managed == 1 ? 1 : 0, false);
    }
}

void CK9172uiDlg::collectSurvey()
{
    if (!m_scanPending)
        return;
    m_scanPending = false;
    DriverCommandBlock block;
    if (Query(block, CMD_SCAN_RESULTS)) {
        ++m_surveysCollected;
        const uint32_t count = block.u32(0);
        m_surveyPage.m_scanCount = count;
        m_surveyPage.m_networkCountText = QString::number(count);
        m_surveyPage.m_surveyList = SurveyNetworks(block);
    }
    if (m_surveyPage.isCreated()) {
        m_surveyPage.SendMessage(WM_PAGE_REFRESH);
        m_surveyPage.EnableSurveyControls(true);
    }
}

// Without the adapter no network is known: the list and its count go empty together, and the results of a
// survey under way are not waited for. The adapter's return surveys afresh.
void CK9172uiDlg::dropSurvey()
{
    m_scanPending = false;
    m_surveyOnReturn = true;
    m_surveyPage.m_scanCount = 0;
    m_surveyPage.m_networkCountText.clear();
    m_surveyPage.m_surveyList.clear();
    if (m_surveyPage.isCreated())
        m_surveyPage.SendMessage(WM_PAGE_REFRESH);
}

void CK9172uiDlg::readRadioSwitch()
{
    if (m_statusPage.isCreated())
        m_statusPage.showItem(k9172status::IDC_RADIO_BUTTON, !m_state.hardwareSwitch);
    if (m_state.hardwareSwitch) {
        DriverCommandBlock block;
        if (Query(block, CMD_RADIO_STATE, 2))
            m_state.radioOn = block.data()[0] != 0 ? 1 : 0;
    }
}

void CK9172uiDlg::updateTrayState()
{
    bool keyError = false;
    if (m_state.connectionState == kConnected) {
        DriverCommandBlock block;
        if (!Query(block, CMD_WEP_KEY_ERROR))
            return;
        keyError = block.data()[0] != 0;
    }
    const TrayState state = TrayStateFor(m_state.connectionState, keyError, m_state.record.WepControl);
    m_state.trayState = state;
    switch (m_poll.TrayStateFound(state)) {
    case PollDecisions::TrayAction::Keep:
        return;
    case PollDecisions::TrayAction::AwaitReturn:
        // The return handling of the next tick applies the profile before the tray shows the connection.
        LoadDriverParameters();
        return;
    case PollDecisions::TrayAction::Apply:
        ApplyTrayState(state);
        RefreshVersionTexts(2);
        GatePages(GateModeFor(state));
        LoadDriverParameters();
        return;
    }
}

void CK9172uiDlg::DecodeStatus(int mode)
{
    k9172status& page = m_statusPage;
    if (mode == 1) {
        for (QString* text : {&page.m_operationMode, &page.m_rate, &page.m_channel, &page.m_ssid,
                              &page.m_macAddress, &page.m_linkQualityText, &page.m_powerLevel})
            text->clear();
        page.m_connectionStatus = QStringLiteral("No Device");
    } else if (AdapterHandle() != platform::kInvalidDevice) {
        // A query that fails leaves what it would have set as it was: the mode, the name and the rest.
        DriverCommandBlock block;
        if (Query(block, CMD_NETWORK_TYPE)) {
            m_adHoc = block.u16(0) == 0;
            page.m_operationMode = m_adHoc ? QStringLiteral("Ad-Hoc") : QStringLiteral("Infrastructure");
        }
        if (Query(block, CMD_TX_RATE))
            page.m_rate = QString::fromStdString(RateText(block.u16(0)));
        if (Query(block, CMD_CHANNEL))
            page.m_channel = QString::number(block.data()[0]) + QLatin1Char(' ');
        if (Query(block, CMD_SSID)) {
            m_ssid = SsidText(block);
            page.m_ssid = DisplayText(m_ssid);
        }
        const std::string& ssid = m_ssid;
        if (m_adHoc && m_state.networkName != ssid)
            m_state.networkName = ssid;
        if (Query(block, CMD_MAC_ADDRESS))
            page.m_macAddress = QString::fromStdString(MacText(block.data()));
        if (Query(block, CMD_CONNECTION_STATE)) {
            m_state.connectionState = block.u16(0);
            if (auto text = ConnectionStateText(m_state.connectionState))
                page.m_connectionStatus = QString::fromStdString(*text);
            if (m_state.connectionState == kConnected) {
                if (Query(block, CMD_CURRENT_BSSID))
                    page.m_connectionStatus += QString::fromStdString(MacText(block.data()));
                if (m_state.networkName != ssid) {
                    // A new network name: the next tick goes through the return of the adapter once.
                    m_state.networkName = ssid;
                    m_poll.NetworkNameChanged();
                }
            }
        }
        if (m_sampleValid) {
            // The sample is used up: a tick whose sample fails must not map the mapped values again.
            m_sampleValid = false;
            m_averageQuality = LinkQualityPercent(m_averageQuality, m_signalValue);
            page.m_linkQualityText = Percent(m_averageQuality);
            page.m_linkQuality = m_averageQuality;
            m_signalValue = static_cast<int>(SignalPercent(m_signalValue));
            page.m_signalText = Percent(m_signalValue);
            page.m_signalStrength = m_signalValue;
        }
        if (m_state.connectionState != kConnected) {
            const QString connecting = QStringLiteral("Connecting...");
            page.m_operationMode = page.m_rate = page.m_channel = connecting;
            page.m_linkQualityText.clear();
            page.m_signalText.clear();
            page.m_linkQuality = page.m_signalStrength = 0;
            page.m_ssid.clear();
            if (m_state.radioOn == 0) {
                page.m_operationMode.clear();
                page.m_rate.clear();
                page.m_channel.clear();
                page.m_connectionStatus = m_state.hardwareSwitch
                                              ? QStringLiteral("<< VOV Hardware Radio off >>")
                                              : QStringLiteral("<< Radio off >>");
            }
        }
    }
    const bool linked =
        mode == 2 && AdapterHandle() != platform::kInvalidDevice && m_state.connectionState == kConnected;
    page.RecordSample(linked);
    noticeDecoding(linked);
    if (page.isCreated())
        page.SendMessage(WM_PAGE_REFRESH);
}

void CK9172uiDlg::RefreshVersionTexts(int mode)
{
    k9172about& page = m_versionPage;
    if (mode == 1) {
        page.m_driverVersion = page.m_firmwareVersion = page.m_hardwareVersion = k9172about::kNotExist;
    } else {
        DriverCommandBlock block;
        if (Query(block, CMD_DRIVER_VERSION, 4))
            page.m_driverVersion = QString::fromStdString(DriverVersionText(block));
        if (Query(block, CMD_FIRMWARE_VERSION, 4))
            page.m_firmwareVersion = QString::fromStdString(FirmwareVersionText(block));
        if (Query(block, CMD_HARDWARE_ID)) {
            if (auto text = HardwareIdText(block))
                page.m_hardwareVersion = QString::fromStdString(*text);
        }
    }
    if (page.isCreated())
        page.SendMessage(WM_PAGE_REFRESH);
}

void CK9172uiDlg::GatePages(GateMode mode)
{
    // A running test keeps its controls (Stop always works); its end sets them for the state then.
    const bool gateTest = m_linkTestPage.isCreated() && !m_linkTestPage.TestRunning();
    if (mode == GateMode::NoAdapter) {
        if (m_statusPage.isCreated())
            m_statusPage.EnableStatusControls(false);
        if (m_profilePage.isCreated())
            m_profilePage.EnableProfileControls(false, false);
        if (m_surveyPage.isCreated())
            m_surveyPage.EnableSurveyControls(false);
        if (gateTest)
            m_linkTestPage.EnableTestControls(false, false);
        return;
    }
    if (m_statusPage.isCreated())
        m_statusPage.EnableStatusControls(true);
    if (ZeroConfigHolds(m_state))
        return;
    if (m_profilePage.isCreated())
        enableProfilePage();
    if (m_surveyPage.isCreated())
        m_surveyPage.EnableSurveyControls(true);
    if (gateTest)
        m_linkTestPage.EnableTestControls(mode == GateMode::Connected, false);
}

void CK9172uiDlg::enableProfilePage()
{
    const bool profiles = ProfilesExist();
    m_profilePage.EnableProfileControls(profiles, !profiles);
}

void CK9172uiDlg::StartSurvey()
{
    if (!ReopenAdapter())
        return;
    if (ZeroConfigHolds(m_state))
        return;
    if (m_surveyPage.isCreated())
        m_surveyPage.EnableSurveyControls(false);
    DriverCommandBlock block;
    block.setCode(CMD_SCAN);
    if (!Exchange(IOCTL_SET, block))
        return;
    if (m_state.scanDelay) {
        // The user asked: give the adapter time to listen on every channel, without freezing the window.
        m_state.scanDelay = false;
        RunLater(kSearchDelayMs, [this, collected = m_surveysCollected] {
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

void CK9172uiDlg::finishSurvey()
{
    if (m_surveyPage.isCreated()) {
        m_surveyPage.ClearList();
        // The poll may have gated the page while the survey waited (the adapter went away, or the Zero
        // Configuration service took it): its controls come back only where the poll would allow them.
        if (m_state.trayState != TrayState::NoAdapter && !ZeroConfigHolds(m_state))
            m_surveyPage.EnableSurveyControls(true);
    }
    m_scanPending = true;
}
