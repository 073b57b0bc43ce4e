// The main sheet's status poll: once a second it follows the adapter's presence, link, Zero
// Configuration state and surveys, decodes the status every second tick and derives the tray state.

#include "adapter/adapter_discovery.h"
#include "adapter/decoders.h"
#include "adapter/driver_channel.h"
#include "adapter/driver_commands.h"
#include "adapter/os_version_code.h"
#include "app/display_text.h"
#include "app/main_sheet.h"
#include "platform/hive.h"
#include "profiles/profile_store.h"

#include <utility>

using namespace adapter;
using namespace framework;

namespace {

constexpr int kExternalConfigAttempts = 3;
constexpr int kRetryPauseMs = 500;
constexpr int kSearchDelayMs = 3000;
// The sum of the page bits in m_pageGatingMask: 1 for the profile page, 2 for the link test and 4
// for the survey.
constexpr int kAllPagesGated = 7;

QString Percent(int value)
{
    return QString::number(value) + QLatin1Char('%');
}

bool ProfilesExist()
{
    return profiles::GetProfileInt("Profile", "Entries", 0) != 0;
}

} // namespace

void CK9172uiDlg::OnTimer(int id)
{
    // The first tick settles the start-up look before any other check: unless the command line
    // ends in s, the window goes to the notification area.
    if (m_firstTick) {
        m_firstTick = false;
        if (commandLineSignal() != 's')
            hideToTray();
    }
    // While returnHandling waits between attempts, m_pollBusy drops the ticks, so no second poll
    // runs in the middle of the first.
    if (id != kPollTimer || m_pollBusy)
        return;
    showStoreNotices();
    pollTick();
}

void CK9172uiDlg::pollTick()
{
    // Tray state 3 stands for an absent adapter. The texts and controls are reset on the first
    // tick of the absence; later ticks find m_lastTrayState at 3 and leave at once.
    if (!ReopenAdapter()) {
        m_trayState = 3;
        if (m_lastTrayState != 3) {
            ApplyTrayState(3);
            DecodeStatus(1);
            RefreshVersionTexts(1);
            GatePages(1);
            m_lastTrayState = 3;
        }
        return;
    }
    // The exchange clears the name flag so that one new name causes one pass. Setting
    // m_lastTrayState to 0, which updateTrayState never produces, makes its comparison fail and so
    // forces the tray to be applied again.
    if (m_lastTrayState == 3 || m_networkNameChanged) {
        // The adapter has just returned, or it joined a network of another name: its settings go again,
        // and the tray state is applied afresh afterwards.
        if (std::exchange(m_networkNameChanged, false))
            m_lastTrayState = 0;
        CloseAdapter();
        OpenAdapter();
        // Both branches return because returnHandling itself ends in continueTick; falling through
        // would run the tick twice. The second branch passes 4, which is past the last attempt, so
        // the driver gets no claim and the rest still happens.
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
        block.setCode(CMD_EXTERNAL_CONFIG);
        block.setU16(0, 0);
        // If every attempt fails, they run at about 0, 500 and 1000 ms, and the call with attempt
        // 4 at about 1500 ms skips the claim and carries on regardless. A success goes straight on
        // to the code below.
        if (!Exchange(IOCTL_SET, block)) {
            m_pollBusy = true;
            RunLater(kRetryPauseMs, [this, attempt] { returnHandling(attempt + 1); });
            return;
        }
    }
    m_pollBusy = false;
    m_tray.add(IDI_CONNECTED, QString());
    DriverCommandBlock block;
    // The profile goes out only once the driver has accepted the radio command. ApplyActiveProfile
    // must come first, since DownloadSettings sends the record it fills.
    if (SetU16(block, CMD_RADIO, 1)) {
        ApplyActiveProfile();
        DownloadSettings();
        if (m_statusPage.isCreated()) {
            m_statusPage.setItemText(IDC_RADIO_NOTE, QString());
            m_statusPage.setItemText(IDC_RADIO_BUTTON, QStringLiteral("Radio Off"));
        }
    }
    m_radioOn = 1;
    continueTick();
}

// The order matters. Survey results are collected before a new survey can start, so a scan gets at
// least until the next tick. DecodeStatus updates the connection state before updateTrayState
// judges it, and the sample it converts is taken at the top.
void CK9172uiDlg::continueTick()
{
    sampleLinkQuality();
    if (OsVersionCode() == kOsWindowsXp)
        followZeroConfig();
    collectSurvey();
    // The countdown starts at 2: the first tick takes it to 1 and decodes, the second to 0 and
    // resets it to 2, so decoding falls on every second tick.
    if (--m_decodeCountdown == 1)
        DecodeStatus(2);
    else if (m_decodeCountdown == 0)
        m_decodeCountdown = 2;
    readRadioSwitch();
    updateTrayState();
    // Counts just the ticks without a connection. The first takes 30 to 29 and starts a survey,
    // and after 30 such ticks the next round begins. In other states the count stands still, and a
    // round whose 29 finds no survey page passes without a scan.
    if (m_trayState == 2) {
        --m_surveyCountdown;
        if (m_surveyCountdown == 29 && m_surveyPage.isCreated())
            SendMessage(WM_START_SURVEY);
        if (m_surveyCountdown == 0)
            m_surveyCountdown = 30;
    }
}

void CK9172uiDlg::sampleLinkQuality()
{
    DriverCommandBlock block;
    if (!Query(block, CMD_LINK_QUALITY))
        return;
    m_sampleValid = false;
    // Byte 0 goes through the ring for averaging, while byte 4 is kept as the latest signal. Both
    // are raw readings until DecodeStatus turns them into percentages in the same members.
    m_averageQuality = m_linkQualityRing.add(block.data()[0]);
    m_signal = block.data()[4];
    m_sampleValid = true;
}

void CK9172uiDlg::followZeroConfig()
{
    const int managed = ZeroConfigManages();
    // Each existing page is set and its bit marked on every tick until all three bits are in. With
    // the profile and survey pages created the mask is 5, so the work repeats until the link test
    // page exists and makes it 7. After that the controls are left alone until the manager
    // changes.
    if (m_pageGatingMask != kAllPagesGated) {
        const bool enable = managed == 0;
        if (m_profilePage.isCreated()) {
            m_pageGatingMask |= 1;
            const bool profiles = enable && ProfilesExist();
            if (enable)
                m_profilePage.EnableProfileControls(profiles, !profiles);
            else
                m_profilePage.EnableProfileControls(false, false);
        }
        if (m_linkTestPage.isCreated()) {
            m_pageGatingMask |= 2;
            // The first flag needs a connection and no test in progress; the second follows the
            // running test. m_trayState is still the previous tick's here.
            const bool running = m_linkTestPage.m_cyclesRemaining != 0;
            if (enable)
                m_linkTestPage.EnableTestControls(m_trayState == 1 && !running, running);
            else
                m_linkTestPage.EnableTestControls(false, false);
        }
        if (m_surveyPage.isCreated()) {
            m_pageGatingMask |= 4;
            m_surveyPage.EnableSurveyControls(enable);
        }
    }
    // A change of manager clears the mask, so the next tick sets the controls again for the new
    // manager. The driver is told once per change: 1 when Zero Configuration manages the adapter,
    // 0 when the utility does.
    if (managed != m_zeroConfigManaged) {
        m_pageGatingMask = 0;
        m_zeroConfigManaged = managed;
        DriverCommandBlock block;
        block.setCode(CMD_EXTERNAL_CONFIG);
        block.setU16(0, managed == 1 ? 1 : 0);
        Exchange(IOCTL_SET, block);
    }
}

void CK9172uiDlg::collectSurvey()
{
    if (!m_scanPending)
        return;
    // Cleared before the query, so a failed query is not repeated; the page then keeps its
    // previous list.
    m_scanPending = false;
    DriverCommandBlock block;
    if (Query(block, CMD_SCAN_RESULTS)) {
        const uint32_t count = block.u32(0);
        m_surveyPage.m_scanCount = count;
        m_surveyPage.m_networkCountText = QString::number(count);
        m_surveyPage.m_surveyList.clear();
        // The reply starts with a 4-byte count, and entry i lies at 4 + i * kScanEntrySize. The
        // limit bounds how far the loop reads, whatever count the driver reports; the text above
        // still shows the reported count.
        for (uint32_t i = 0; i < std::min(count, kMaxSurveyEntries); ++i)
            m_surveyPage.m_surveyList.push_back(SurveyEntry(block.data() + 4 + i * kScanEntrySize));
    }
    if (m_surveyPage.isCreated()) {
        m_surveyPage.SendMessage(WM_PAGE_REFRESH);
        m_surveyPage.EnableSurveyControls(true);
    }
}

void CK9172uiDlg::readRadioSwitch()
{
    // With a hardware switch the adapter decides the radio state, so the button is hidden and byte
    // 0 is read; a failed query keeps the last value. Without one, m_radioOn is not touched here.
    if (m_hardwareSwitch) {
        if (m_statusPage.isCreated())
            m_statusPage.showItem(IDC_RADIO_BUTTON, false);
        DriverCommandBlock block;
        if (Query(block, CMD_RADIO_STATE, 2))
            m_radioOn = block.data()[0] != 0 ? 1 : 0;
    } else if (m_statusPage.isCreated()) {
        m_statusPage.showItem(IDC_RADIO_BUTTON, true);
    }
}

void CK9172uiDlg::updateTrayState()
{
    // State 2 means no connection, 1 a connection, and 4 a connection with a key error while the
    // record has WEP on. A key error with WepControl 0 therefore still gives 1.
    int state = 2;
    if (m_connectionState == kConnected) {
        DriverCommandBlock block;
        // Without an answer 1 and 4 cannot be told apart, so both tray states stay as they are and
        // the next tick asks again.
        if (!Query(block, CMD_WEP_KEY_ERROR))
            return;
        const bool keyError = block.data()[0] != 0;
        state = keyError && m_record.WepControl != 0 ? 4 : 1;
    }
    m_trayState = state;
    // A new network name waits for the return handling of the next tick, which applies the profile
    // before the tray shows the connection.
    if (m_networkNameChanged) {
        // m_lastTrayState is deliberately left behind here, so the change is still pending when
        // the return handling has run.
        LoadDriverParameters();
        return;
    }
    if (m_lastTrayState == state)
        return;
    ApplyTrayState(state);
    RefreshVersionTexts(2);
    // States 1 and 4 both give mode 3, in which the link test may be started.
    GatePages(state == 2 ? 2 : 3);
    LoadDriverParameters();
    m_lastTrayState = state;
}

void CK9172uiDlg::DecodeStatus(int mode)
{
    k9172status& page = m_statusPage;
    // Mode 1 shows the adapter as absent without asking the driver. Otherwise each value is
    // queried on its own, and a failed query leaves most texts as they were; the network name is
    // the exception, as it starts empty on each pass.
    if (mode == 1) {
        for (QString* text : {&page.m_operationMode, &page.m_rate, &page.m_channel, &page.m_ssid,
                              &page.m_macAddress, &page.m_linkQualityText, &page.m_powerLevel})
            text->clear();
        page.m_connectionStatus = QStringLiteral("No Device");
    } else if (AdapterHandle() != platform::kInvalidDevice) {
        DriverCommandBlock block;
        bool adHoc = false;
        if (Query(block, CMD_NETWORK_TYPE)) {
            adHoc = block.u16(0) == 0;
            page.m_operationMode = adHoc ? QStringLiteral("Ad-Hoc") : QStringLiteral("Infrastructure");
        }
        if (Query(block, CMD_TX_RATE))
            page.m_rate = QString::fromStdString(RateText(block.u16(0)));
        if (Query(block, CMD_CHANNEL))
            page.m_channel = QString::number(block.data()[0]) + QLatin1Char(' ');
        std::string ssid;
        if (Query(block, CMD_SSID))
            ssid = SsidText(block);
        page.m_ssid = DisplayText(ssid);
        // An ad-hoc name is recorded here, before the comparison below, which then finds no
        // difference. An ad-hoc network thus never triggers the return handling.
        if (adHoc && m_networkName != ssid)
            m_networkName = ssid;
        if (Query(block, CMD_MAC_ADDRESS))
            page.m_macAddress = QString::fromStdString(MacText(block.data()));
        if (Query(block, CMD_CONNECTION_STATE)) {
            m_connectionState = block.u16(0);
            if (auto text = ConnectionStateText(m_connectionState))
                page.m_connectionStatus = QString::fromStdString(*text);
            if (m_connectionState == kConnected) {
                if (Query(block, CMD_CURRENT_BSSID))
                    page.m_connectionStatus += QString::fromStdString(MacText(block.data()));
                if (m_networkName != ssid) {
                    // A new network name: the next tick goes through the return of the adapter once.
                    m_networkName = ssid;
                    m_networkNameChanged = true;
                }
            }
        }
        if (m_sampleValid) {
            // The quality is worked out from the raw signal, so it must come before m_signal is
            // overwritten with its percentage.
            m_averageQuality = LinkQualityPercent(m_averageQuality, m_signal);
            page.m_linkQualityText = Percent(m_averageQuality);
            page.m_linkQuality = m_averageQuality;
            m_signal = static_cast<int>(SignalPercent(m_signal));
            page.m_signalText = Percent(m_signal);
            page.m_signalStrength = m_signal;
        }
        // Must follow the queries, as it replaces what they stored with texts for a missing
        // connection. The radio check comes last because a radio that is off is to show as such
        // and not as "Connecting...".
        if (m_connectionState != kConnected) {
            const QString connecting = QStringLiteral("Connecting...");
            page.m_operationMode = page.m_rate = page.m_channel = connecting;
            page.m_linkQualityText.clear();
            page.m_signalText.clear();
            page.m_linkQuality = page.m_signalStrength = 0;
            page.m_ssid.clear();
            if (m_radioOn == 0) {
                page.m_operationMode.clear();
                page.m_rate.clear();
                page.m_channel.clear();
                page.m_connectionStatus = m_hardwareSwitch ? QStringLiteral("<< VOV Hardware Radio off >>")
                                                           : QStringLiteral("<< Radio off >>");
            }
        }
    }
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
        // A failed query keeps the version text from before.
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

// Mode 1 is no adapter, 2 an adapter without a connection, 3 a connection. Pages that are not
// created yet are skipped.
void CK9172uiDlg::GatePages(int mode)
{
    const bool running = m_linkTestPage.m_cyclesRemaining != 0;
    if (mode == 1) {
        if (m_statusPage.isCreated())
            m_statusPage.EnableStatusControls(false);
        if (m_profilePage.isCreated())
            m_profilePage.EnableProfileControls(false, false);
        if (m_surveyPage.isCreated())
            m_surveyPage.EnableSurveyControls(false);
        if (m_linkTestPage.isCreated())
            m_linkTestPage.EnableTestControls(false, false);
        return;
    }
    if (m_statusPage.isCreated())
        m_statusPage.EnableStatusControls(true);
    // While Zero Configuration manages the adapter, followZeroConfig governs the other three
    // pages; enabling them here would undo its work.
    if (OsVersionCode() == kOsWindowsXp && m_zeroConfigManaged)
        return;
    if (m_profilePage.isCreated()) {
        const bool profiles = ProfilesExist();
        m_profilePage.EnableProfileControls(profiles, !profiles);
    }
    if (m_surveyPage.isCreated())
        m_surveyPage.EnableSurveyControls(true);
    if (m_linkTestPage.isCreated())
        m_linkTestPage.EnableTestControls(mode == 3 && !running, running);
}

void CK9172uiDlg::StartSurvey()
{
    if (!ReopenAdapter())
        return;
    if (OsVersionCode() == kOsWindowsXp && m_zeroConfigManaged)
        return;
    if (m_surveyPage.isCreated())
        m_surveyPage.EnableSurveyControls(false);
    DriverCommandBlock block;
    block.setCode(CMD_SCAN);
    if (!Exchange(IOCTL_SET, block))
        return;
    if (m_scanDelay) {
        // The user asked: give the adapter time to listen on every channel, without freezing the window.
        m_scanDelay = false;
        // Ticks go on during these three seconds, but m_scanPending is not yet set, so
        // collectSurvey does not read the results early.
        RunLater(kSearchDelayMs, [this] { finishSurvey(); });
        return;
    }
    finishSurvey();
}

void CK9172uiDlg::finishSurvey()
{
    if (m_surveyPage.isCreated()) {
        // The old rows go now; the new ones come when the next tick's collectSurvey sees
        // m_scanPending and refreshes the page.
        m_surveyPage.deleteAllRows(IDC_NETWORK_LIST);
        m_surveyPage.EnableSurveyControls(true);
    }
    m_scanPending = true;
}
