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

namespace {

using namespace driver;
using namespace framework;

CK9172uiDlg* g_mainSheet = nullptr;

} // namespace

namespace gui {

SheetState* TheSheetState()
{
    return g_mainSheet ? &g_mainSheet->state() : nullptr;
}

intptr_t SendToMainSheet(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    return g_mainSheet ? g_mainSheet->SendMessage(message, wParam, lParam) : 0;
}

} // namespace gui

CK9172uiDlg::CK9172uiDlg(const QString& caption, char signal, std::string applicationName)
    : PropertySheet(caption), m_signal(signal), m_applicationName(std::move(applicationName)),
      m_tray([this](int mouseMessage) { OnTrayNotify(mouseMessage); }),
      m_notifier([this](const QString& title, const QString& text) { showBalloon(title, text); })
{
    AddPage(&m_statusPage);
    AddPage(&m_profilePage);
    AddPage(&m_surveyPage);
    AddPage(&m_linkTestPage);
    AddPage(&m_versionPage);
    HideApplyButton();
    if (platform::OsVersionCode() == platform::kOsWindowsXp)
        m_state.zeroConfigManaged = ZeroConfigManages();
}

CK9172uiDlg::~CK9172uiDlg()
{
    if (g_mainSheet == this)
        g_mainSheet = nullptr;
}

bool CK9172uiDlg::OnInitDialog()
{
    // The window exists: a later start can now find it.
    if (m_instance.listen(m_applicationName))
        m_instanceWatch = std::make_unique<FdWatch>(m_instance.fd(), [this] { serveInstance(); });

    m_alwaysOnTop = false;
    m_pageGatingMask = 0;
    m_state.hardwareSwitch = 0;
    m_state.radioOn = 1;
    m_scanPending = false;
    m_state.scanDelay = false;
    m_linkQualityRing.reset();
    g_mainSheet = this;
    m_state.networkName.clear();

    // The window manager owns the title-bar menu; these items live in the tab bar's context menu.
    AppendSystemMenu(QStringLiteral("&Close"), SC_CLOSE);
    const QString onTop = LoadString(res::IDS_ABOUTBOX);
    if (!onTop.isEmpty()) {
        AppendSystemMenuSeparator();
        AppendSystemMenu(onTop, res::ID_ALWAYS_ON_TOP);
    }
    InsertSystemMenu(1, QStringLiteral("Mi&nimize"), SC_MINIMIZE);
    SetIcon(res::IDI_MAINFRAME);
    m_tray.add(res::IDI_CONNECTED, QString());
    ApplyTrayState(TrayState::NotConnected);

    setItemText(IDOK, QStringLiteral("&OK"));
    showItem(IDCANCEL, false);
    setItemText(ID_APPLY_NOW, QStringLiteral("&Apply"));
    setItemText(IDHELP, QStringLiteral("&Help"));

    OpenAdapter();
    SetTimer(kPollTimer, kPollPeriodMs);
    if (AdapterHandle() != platform::kInvalidDevice) {
        DriverCommandBlock block;
        if (!LeftToZeroConfig())
            SetU16(block, CMD_EXTERNAL_CONFIG, 0, false);
        if (Query(block, CMD_RADIO_STATE, 2))
            m_state.hardwareSwitch = block.data()[1] == 1 ? 1 : 0;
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

void CK9172uiDlg::OnSysCommand(unsigned id)
{
    switch (id) {
    case res::ID_ALWAYS_ON_TOP:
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
    KillTimer(kPollTimer);
    if (ReopenAdapter()) {
        DriverCommandBlock block;
        SetU16(block, CMD_EXTERNAL_CONFIG, 1, false);
        CloseAdapter();
    }
    m_instanceWatch.reset();
    m_instance.close();
    m_tray.remove();
}

intptr_t CK9172uiDlg::OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case gui::WM_START_SURVEY:
        StartSurvey();
        break;
    case gui::WM_APPLY_PROFILE:
        if (wParam == gui::kApplyKeepingLink) {
            ApplyKeepingLink();
        } else {
            ApplyActiveProfile();
            DownloadSettings();
        }
        break;
    case gui::WM_CREATE_PROFILE_FROM_SURVEY:
        m_profilePage.CreateProfileFromSurvey();
        break;
    case gui::WM_SHOW_PROFILE_NAME:
        m_statusPage.m_profile = *reinterpret_cast<const QString*>(lParam);
        if (m_statusPage.isCreated())
            m_statusPage.SendMessage(WM_PAGE_REFRESH);
        break;
    default:
        break;
    }
    return 0;
}

void CK9172uiDlg::ApplyActiveProfile()
{
    profiles::ApplyActiveProfile(m_state.record);
}

void CK9172uiDlg::DownloadSettings()
{
    const auto result = profiles::DownloadSettings(m_state.record);
    if (result.powerLevelText)
        m_statusPage.m_powerLevel = QString::fromStdString(*result.powerLevelText);
}

void CK9172uiDlg::ApplyKeepingLink()
{
    const auto plan = profiles::PlanActiveProfile(m_state.record);
    const profiles::AdapterSettings& settings = plan ? plan->record : m_state.record;
    const bool keyHolds =
        plan ? profiles::ParameterKeyHolds(*plan) : profiles::ParameterKeyHoldsRecord(m_state.record);
    // The link as it is now, not as the last decoding saw it.
    profiles::AdapterLink link;
    DriverCommandBlock block;
    if (keyHolds && ReopenAdapter() && Query(block, CMD_CONNECTION_STATE)) {
        link.connected = block.u16(0) == kConnected;
        if (link.connected && Query(block, CMD_SSID))
            link.ssid = SsidText(block);
    }
    if (!profiles::AutomaticApplyKeepsLink(link, settings.SSID, keyHolds)) {
        ApplyActiveProfile();
        DownloadSettings();
        return;
    }
    m_state.record = settings;
    if (const auto power = profiles::ActivePowerLevelText())
        m_statusPage.m_powerLevel = QString::fromStdString(*power);
}

void CK9172uiDlg::LoadDriverParameters()
{
    profiles::LoadDriverParameters(m_state.record);
}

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
