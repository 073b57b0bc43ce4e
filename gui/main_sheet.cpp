/*
 * Runs the utility's main window: fills the tabs, opens the adapter, starts the poll timer and
 * carries calls between the status poll, the pages, the notification icon and the driver. Timer
 * ticks go to the poll, which reports back through the view methods in the later half; those touch
 * the controls of a page only once it has been created. Profile applies go the other way, from the
 * store into the shared record and from there to the driver. OnInitDialog sets the shared state
 * before the timer starts, and OnDestroy stops the timer before it closes the adapter and the
 * instance channel.
 */
#include "gui/main_sheet.h"

#include "driver/adapter_discovery.h"
#include "driver/decoders.h"
#include "driver/driver_channel.h"
#include "driver/driver_commands.h"
#include "framework/help_window.h"
#include "framework/message_box.h"
#include "framework/resources.h"
#include "platform/hive.h"
#include "platform/os_version_code.h"
#include "profiles/automatic_apply.h"
#include "profiles/driver_parameters.h"
#include "profiles/profile_store.h"
#include "profiles/settings_download.h"
#include "res/help.h"
#include "res/icons.h"
#include "res/menus.h"
#include "res/string_table.h"

using namespace driver;
using namespace framework;

namespace {

bool ProfilesExist()
{
    // A store without the entry yields the default 0 and so counts as having no profiles.
    return profiles::GetProfileInt("Profile", "Entries", 0) != 0;
}

} // namespace

CK9172uiDlg::CK9172uiDlg(const QString& caption, char signal, std::string applicationName)
    : PropertySheet(caption), m_signal(signal), m_applicationName(std::move(applicationName)),
      m_tray([this](int mouseMessage) { OnTrayNotify(mouseMessage); }),
      m_notifier([this](const QString& title, const QString& text) { showBalloon(title, text); })
{
    // The order of these calls is the tab order, which kSurveyTab and HelpContextForTab rely on:
    // the survey page comes third and so has index 2. The version page gets no services and is
    // only filled from here.
    addServicedPage(m_statusPage);
    addServicedPage(m_profilePage);
    addServicedPage(m_surveyPage);
    addServicedPage(m_linkTestPage);
    AddPage(&m_versionPage);
    HideApplyButton();
    if (platform::OsVersionCode() == platform::kOsWindowsXp)
        m_state.zeroConfigManaged = ZeroConfigManages();
}

CK9172uiDlg::~CK9172uiDlg() = default;

bool CK9172uiDlg::OnInitDialog()
{
    // The window exists: a later start can now find it.
    if (m_instance.listen(m_applicationName))
        m_instanceWatch = std::make_unique<FdWatch>(m_instance.fd(), [this] { serveInstance(); });

    // Reset before the timer starts, so that the first tick finds a known state. The
    // zeroConfigManaged flag is left out, as the constructor may already have set it.
    m_alwaysOnTop = false;
    m_state.hardwareSwitch = 0;
    m_state.radioOn = 1;
    m_state.scanDelay = false;
    m_statusPoll.Reset();
    m_state.networkName.clear();

    // The window manager owns the title-bar menu; these items live in the tab bar's context menu.
    AppendSystemMenu(QStringLiteral("&Close"), SC_CLOSE);
    // An empty string drops the separator together with the item, so no separator is left standing
    // alone.
    const QString onTop = LoadString(res::IDS_ABOUTBOX);
    if (!onTop.isEmpty()) {
        AppendSystemMenuSeparator();
        AppendSystemMenu(onTop, res::ID_ALWAYS_ON_TOP);
    }
    InsertSystemMenu(1, QStringLiteral("Mi&nimize"), SC_MINIMIZE);
    SetIcon(res::IDI_MAINFRAME);
    // The icon is added first, then given its state; the connected icon used here is only the
    // initial one.
    m_tray.add(res::IDI_CONNECTED, QString());
    ApplyTrayState(TrayState::NotConnected);

    setItemText(IDOK, QStringLiteral("&OK"));
    showItem(IDCANCEL, false);
    setItemText(ID_APPLY_NOW, QStringLiteral("&Apply"));
    setItemText(IDHELP, QStringLiteral("&Help"));

    // Success is judged by the handle below. The timer runs either way, so polling goes on without
    // an adapter too.
    OpenAdapter();
    SetTimer(kPollTimer, kPollPeriodMs);
    if (AdapterHandle() != platform::kInvalidDevice) {
        DriverCommandBlock block;
        // The counterpart of the 1 that OnDestroy writes; it is not sent while the Zero
        // Configuration service has the adapter.
        if (!LeftToZeroConfig())
            SetU16(block, CMD_EXTERNAL_CONFIG, 0, false);
        // Byte 1 of the answer decides: 1 gives 1, any other value 0. A failed query keeps the 0
        // set above.
        if (Query(block, CMD_RADIO_STATE, 2))
            m_state.hardwareSwitch = block.data()[1] == 1 ? 1 : 0;
        // Sent whatever the switch query said, in step with radioOn set to 1 above.
        SetU16(block, CMD_RADIO, 1);
    }
    // The Status page names the active profile from the start, as the Profile Setting page does once shown
    // (which leaves it alone while the Zero Configuration service manages the adapter).
    const std::string active = profiles::GetProfileString("Profile", "ActiveProfile", "");
    if (!active.empty() && !LeftToZeroConfig())
        m_statusPage.m_profile = QString::fromStdString(active);
    showStoreNotices();
    return PropertySheet::OnInitDialog();
}

// Close does not end the program here: it hides the window just as minimizing does, and polling
// continues.
void CK9172uiDlg::OnSysCommand(unsigned id)
{
    switch (id) {
    case res::ID_ALWAYS_ON_TOP:
        // No showing first, unlike the same command in OnCommand, which comes from the tray when
        // the window may be hidden.
        toggleAlwaysOnTop(false);
        break;
    case SC_MINIMIZE:
    case SC_CLOSE:
        hideToTray();
        break;
    default:
        PropertySheet::OnSysCommand(id);
        break;
    }
}

// OK only hides the window. IDCANCEL has no case of its own and falls to the base class, which is
// the path serveInstance takes to end the sheet.
void CK9172uiDlg::OnCommand(int id, int notification)
{
    switch (id) {
    case IDOK:
        hideToTray();
        return;
    case res::ID_OPEN_WINDOW:
        ShowWindow(true);
        SetForegroundWindow();
        return;
    case res::ID_ALWAYS_ON_TOP:
        toggleAlwaysOnTop(true);
        return;
    case res::ID_NOTIFY_CHANGES:
        toggleNotices();
        return;
    default:
        PropertySheet::OnCommand(id, notification);
        return;
    }
}

// Maps a zero-based tab index to its help topic, for example 2 (Site Survey) to 1070. An index
// outside the cases, such as -1, gets the general topic 1000.
int CK9172uiDlg::HelpContextForTab(int tab)
{
    switch (tab) {
    case 0:
        return 1010;
    case 1:
        return 1020;
    case 2:
        return 1070;
    case 3:
        return 1080;
    case 4:
    case 5:
        return 1100;
    default:
        return 1000;
    }
}

void CK9172uiDlg::OnHelp()
{
    ShowHelp(HelpContextForTab(GetActiveIndex()), QString::fromLatin1(res::kHelpCaption));
}

void CK9172uiDlg::OnDestroy()
{
    // Stopped first, so that no further tick is due while the adapter and the channel are being
    // closed.
    KillTimer(kPollTimer);
    if (ReopenAdapter()) {
        DriverCommandBlock block;
        SetU16(block, CMD_EXTERNAL_CONFIG, 1, false);
        CloseAdapter();
    }
    // The watch observes the channel's descriptor, so it has to go before the channel closes it.
    m_instanceWatch.reset();
    m_instance.close();
    m_tray.remove();
}

void CK9172uiDlg::OnTimer(int id)
{
    // FirstTick stands on the left so that it is asked whatever the signal is. Starting with 's'
    // keeps the window open; any other signal sends it to the tray at this point.
    if (m_statusPoll.FirstTick() && m_signal != 's')
        hideToTray();
    // A tick that arrives while the poll is still busy is dropped, not queued, so ticks never
    // nest.
    if (id != kPollTimer || m_statusPoll.busy())
        return;
    // Shown from a timer of their own: a notice box waiting for its OK must not hold up the poll.
    if (platform::HiveNoticesWaiting())
        PropertySheet::RunLater(0, [this] { showStoreNotices(); });
    m_statusPoll.Tick();
}

void CK9172uiDlg::StartSurvey()
{
    m_statusPoll.StartSurvey();
}

// For an apply the user asked for, the order matters: ApplyActiveProfile fills the shared record
// and DownloadSettings then sends that record. Swapped, the driver would get the previous
// settings.
void CK9172uiDlg::ApplyProfile(ApplyKind kind)
{
    if (kind == ApplyKind::KeepingLink) {
        ApplyKeepingLink();
        return;
    }
    ApplyActiveProfile();
    DownloadSettings();
}

void CK9172uiDlg::ShowProfileName(const QString& name)
{
    // Stored even when the page does not exist yet, so that the name is there once it is created.
    m_statusPage.m_profile = name;
    if (m_statusPage.isCreated())
        m_statusPage.SendMessage(WM_PAGE_REFRESH);
}

void CK9172uiDlg::PickSurveyNetwork(const driver::SurveyNetwork& network)
{
    // A pick made while the adapter went away (a menu stays open meanwhile) picks nothing.
    if (driver::AdapterHandle() == platform::kInvalidDevice)
        return;
    // CreateProfileFromSurvey takes no argument, so the selection must be in the shared state
    // before the call.
    m_state.surveySelection = gui::SurveySelectionOf(network);
    m_profilePage.CreateProfileFromSurvey();
}

void CK9172uiDlg::ApplyActiveProfile()
{
    profiles::ApplyActiveProfile(m_state.record);
}

void CK9172uiDlg::DownloadSettings()
{
    const auto result = profiles::DownloadSettings(m_state.record);
    // Without a text in the result, the power level already shown stays.
    if (result.powerLevelText)
        m_statusPage.ShowPowerLevel(QString::fromStdString(*result.powerLevelText));
}

void CK9172uiDlg::ApplyKeepingLink()
{
    // Without a plan, the record already held stands in for the active profile, both for the
    // settings and for the parameter key check.
    const auto plan = profiles::PlanActiveProfile(m_state.record);
    const profiles::AdapterSettings& settings = plan ? plan->record : m_state.record;
    const bool keyHolds =
        plan ? profiles::ParameterKeyHolds(*plan) : profiles::ParameterKeyHoldsRecord(m_state.record);
    // The link as it is now, not as the last decoding saw it.
    profiles::AdapterLink link;
    DriverCommandBlock block;
    // The driver is asked only if the key holds the settings. If not, or if the adapter or the
    // query fails, the link keeps its default values.
    if (keyHolds && ReopenAdapter() && Query(block, CMD_CONNECTION_STATE)) {
        link.connected = block.u16(0) == kConnected;
        // The second query reuses the block, so the connection state has to be taken out of it
        // first. An SSID is read only for a connected link.
        if (link.connected && Query(block, CMD_SSID))
            link.ssid = SsidText(block);
    }
    if (!profiles::AutomaticApplyKeepsLink(link, settings.SSID, keyHolds)) {
        ApplyActiveProfile();
        DownloadSettings();
        return;
    }
    // The link stays, so only the record is updated and nothing is sent to the driver. Without a
    // plan this changes nothing. The power level is shown here because DownloadSettings, which
    // otherwise does it, is skipped.
    m_state.record = settings;
    if (const auto power = profiles::ActivePowerLevelText())
        m_statusPage.ShowPowerLevel(QString::fromStdString(*power));
}

void CK9172uiDlg::LoadDriverParameters()
{
    profiles::LoadDriverParameters(m_state.record);
}

// Runs when the watch reports activity on the channel. Any request other than Close brings the
// window to the front, as the tray's open command does.
void CK9172uiDlg::serveInstance()
{
    m_instance.serve([this](platform::InstanceRequest request) {
        if (request == platform::InstanceRequest::Close) {
            // As the tray menu's "exit": the sheet ends.
            if (m_closeRequest)
                m_closeRequest();
            else
                OnCommand(IDCANCEL, BN_CLICKED);
        } else {
            ShowWindow(true);
            SetForegroundWindow();
        }
    });
}

void CK9172uiDlg::showStoreNotices()
{
    for (const auto& notice : platform::TakeHiveNotices())
        AfxMessageBox(QString::fromStdString(notice), MB_OK | MB_ICONWARNING);
}

// What the status poll shows.

void CK9172uiDlg::ShowStatusTexts(const StatusTexts& texts, bool adapterGone)
{
    m_statusPage.ShowTexts(texts);
    // The power level is not among the status texts but set by the apply methods, so without this
    // an absent adapter would keep showing its last value.
    if (adapterGone)
        m_statusPage.ShowPowerLevel(QString());
}

void CK9172uiDlg::StatusDecoded(bool linked)
{
    m_statusPage.RecordSample(linked);
    m_statusPage.FollowConnection(linked);
    noticeDecoding(linked);
}

void CK9172uiDlg::ShowRadioButton(bool shown)
{
    // Asked every tick: the button is touched only when the switch it stands for changes.
    if (m_statusPage.isCreated() && m_statusPage.isItemVisible(k9172status::IDC_RADIO_BUTTON) != shown)
        m_statusPage.showItem(k9172status::IDC_RADIO_BUTTON, shown);
}

// No texts at all means all three versions read as not existing. A single missing one keeps what
// the page had: with only the driver version given, firmware and hardware stay as they were.
void CK9172uiDlg::ShowVersions(const std::optional<gui::VersionTexts>& texts)
{
    k9172about& page = m_versionPage;
    if (!texts) {
        page.m_driverVersion = page.m_firmwareVersion = page.m_hardwareVersion = k9172about::kNotExist;
    } else {
        if (texts->driver)
            page.m_driverVersion = QString::fromStdString(*texts->driver);
        if (texts->firmware)
            page.m_firmwareVersion = QString::fromStdString(*texts->firmware);
        if (texts->hardware)
            page.m_hardwareVersion = QString::fromStdString(*texts->hardware);
    }
    if (page.isCreated())
        page.SendMessage(WM_PAGE_REFRESH);
}

void CK9172uiDlg::GatePages(GateMode mode, bool zeroConfigHolds)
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
    // While the Zero Configuration service holds the adapter, the profile, survey and test pages
    // are left as they are; GatePagesForZeroConfig sets those.
    if (zeroConfigHolds)
        return;
    if (m_profilePage.isCreated())
        enableProfilePage();
    if (m_surveyPage.isCreated())
        m_surveyPage.EnableSurveyControls(true);
    if (gateTest)
        m_linkTestPage.EnableTestControls(mode == GateMode::Connected, false);
}

// Returns which pages existed to be set, as bits: 1 profile, 2 link test, 4 survey. With only the
// profile and survey pages created the result is 5. The test's bit is set even when a running test
// keeps its controls untouched.
int CK9172uiDlg::GatePagesForZeroConfig(bool enable)
{
    int reached = 0;
    if (m_profilePage.isCreated()) {
        reached |= 1;
        if (enable)
            enableProfilePage();
        else
            m_profilePage.EnableProfileControls(false, false);
    }
    if (m_linkTestPage.isCreated()) {
        reached |= 2;
        // A running test keeps its controls (Stop always works); its end sets them for the state then.
        if (!m_linkTestPage.TestRunning())
            m_linkTestPage.EnableTestControls(enable && m_state.trayState == TrayState::Connected, false);
    }
    if (m_surveyPage.isCreated()) {
        reached |= 4;
        m_surveyPage.EnableSurveyControls(enable);
    }
    return reached;
}

// Exactly one of the two flags is true: with no profiles the call is (false, true), with three it
// is (true, false).
void CK9172uiDlg::enableProfilePage()
{
    const bool profiles = ProfilesExist();
    m_profilePage.EnableProfileControls(profiles, !profiles);
}

void CK9172uiDlg::EnableSurvey(bool enable)
{
    if (m_surveyPage.isCreated())
        m_surveyPage.EnableSurveyControls(enable);
}

void CK9172uiDlg::SurveyStarted(bool enableControls)
{
    if (!m_surveyPage.isCreated())
        return;
    m_surveyPage.ClearList();
    // False leaves the controls as they are; it does not disable them.
    if (enableControls)
        m_surveyPage.EnableSurveyControls(true);
}

// Without results the previous list and count stay, but the page is still refreshed and its
// controls come back on, so a survey that brought nothing does not leave them disabled.
void CK9172uiDlg::ShowSurvey(const std::optional<gui::SurveyResults>& results)
{
    if (results) {
        m_surveyCollected.start();
        m_surveyPage.m_scanCount = results->count;
        m_surveyPage.m_networkCountText = QString::number(results->count);
        m_surveyPage.m_surveyList = results->networks;
    }
    if (m_surveyPage.isCreated()) {
        m_surveyPage.SendMessage(WM_PAGE_REFRESH);
        m_surveyPage.EnableSurveyControls(true);
    }
}

// The time stamp is invalidated along with the list, so that dropped results cannot pass for
// recent ones.
void CK9172uiDlg::DropSurvey()
{
    m_surveyCollected.invalidate();
    m_surveyPage.m_scanCount = 0;
    m_surveyPage.m_networkCountText.clear();
    m_surveyPage.m_surveyList.clear();
    if (m_surveyPage.isCreated())
        m_surveyPage.SendMessage(WM_PAGE_REFRESH);
}

void CK9172uiDlg::AdapterReturned(bool radioSwitchedOn)
{
    m_tray.add(res::IDI_CONNECTED, QString());
    if (radioSwitchedOn) {
        // At start, and when the adapter returns or joins another network: a link that is already up with the
        // active profile's settings stays up.
        ApplyKeepingLink();
        m_statusPage.ShowRadioOn();
    }
}
