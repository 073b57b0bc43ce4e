/*
 * Sets up the main window, routes its commands and shuts it down. The constructor adds the pages,
 * OnInitDialog resets the shared state, opens the adapter and starts the timer, and from then on
 * the ticks keep the state current. Minimize, Close and OK hide the window while polling goes on;
 * ending goes through IDCANCEL, which a later start's close request also uses. OnDestroy undoes
 * the set-up: timer, driver claim, instance channel, tray icon.
 */
#include "app/main_sheet.h"

#include "adapter/adapter_discovery.h"
#include "adapter/driver_channel.h"
#include "adapter/driver_commands.h"
#include "adapter/os_version_code.h"
#include "adapter/settings_download.h"
#include "app/command_line.h"
#include "framework/help_window.h"
#include "framework/message_box.h"
#include "framework/resources.h"
#include "platform/hive.h"
#include "profiles/driver_parameters.h"
#include "res/string_table.h"

namespace {

using namespace adapter;
using namespace framework;

// Null until OnInitDialog publishes the sheet and again after its destructor, so callers of
// TheMainSheet() must allow for null.
CK9172uiDlg* g_mainSheet = nullptr;

} // namespace

CK9172uiDlg* TheMainSheet()
{
    return g_mainSheet;
}

CK9172uiDlg::CK9172uiDlg(const QString& caption, std::string commandLine, std::string applicationName)
    : PropertySheet(caption), m_commandLine(std::move(commandLine)),
      m_applicationName(std::move(applicationName)),
      m_tray([this](int mouseMessage) { OnTrayNotify(mouseMessage); })
{
    AddPage(&m_statusPage);
    AddPage(&m_profilePage);
    AddPage(&m_surveyPage);
    AddPage(&m_linkTestPage);
    AddPage(&m_versionPage);
    HideApplyButton();
    // Asked under the Windows XP code alone; otherwise the flag stays 0. followZeroConfig compares
    // later answers with this first one and tells the driver when they differ.
    if (OsVersionCode() == kOsWindowsXp)
        m_zeroConfigManaged = ZeroConfigManages();
}

CK9172uiDlg::~CK9172uiDlg()
{
    // Another sheet may have published itself since; its pointer must survive this one's end.
    if (g_mainSheet == this)
        g_mainSheet = nullptr;
}

char CK9172uiDlg::commandLineSignal() const
{
    return app::CommandLineSignal(m_commandLine);
}

bool CK9172uiDlg::OnInitDialog()
{
    // The window exists: a later start can now find it.
    if (m_instance.listen(m_applicationName))
        m_instanceWatch = std::make_unique<FdWatch>(m_instance.fd(), [this] { serveInstance(); });

    m_alwaysOnTop = false;
    m_pageGatingMask = 0;
    m_hardwareSwitch = 0;
    m_radioOn = 1;
    m_scanPending = false;
    m_scanDelay = false;
    m_linkQualityRing.reset();
    g_mainSheet = this;
    m_networkName.clear();

    // The window manager owns the title-bar menu; these items live in the tab bar's context menu.
    AppendSystemMenu(QStringLiteral("&Close"), SC_CLOSE);
    const QString onTop = LoadString(res::IDS_ABOUTBOX);
    // An empty label leaves out both the separator and the on-top item.
    if (!onTop.isEmpty()) {
        AppendSystemMenuSeparator();
        AppendSystemMenu(onTop, ID_ALWAYS_ON_TOP);
    }
    InsertSystemMenu(1, QStringLiteral("Mi&nimize"), SC_MINIMIZE);
    SetIcon(IDI_MAINFRAME);
    m_tray.add(IDI_CONNECTED, QString());
    ApplyTrayState(2);

    setItemText(IDOK, QStringLiteral("&OK"));
    showItem(IDCANCEL, false);
    setItemText(ID_APPLY_NOW, QStringLiteral("&Apply"));
    setItemText(IDHELP, QStringLiteral("&Help"));

    OpenAdapter();
    SetTimer(kPollTimer, kPollPeriodMs);
    if (AdapterHandle() != platform::kInvalidDevice) {
        DriverCommandBlock block;
        // The value 0 claims the configuration for the utility; OnDestroy sends 1 to give it back.
        if (!LeftToZeroConfig()) {
            block.setCode(CMD_EXTERNAL_CONFIG);
            block.setU16(0, 0);
            Exchange(IOCTL_SET, block);
        }
        // Byte 1 of the reply tells whether there is a hardware switch. Byte 0, the radio state,
        // is read by readRadioSwitch on the ticks.
        if (Query(block, CMD_RADIO_STATE, 2))
            m_hardwareSwitch = block.data()[1] == 1 ? 1 : 0;
        SetU16(block, CMD_RADIO, 1);
    }
    showStoreNotices();
    return PropertySheet::OnInitDialog();
}

void CK9172uiDlg::OnSysCommand(unsigned id)
{
    switch (id) {
    case ID_ALWAYS_ON_TOP:
        // The window's actual state decides, not m_alwaysOnTop, so the menu mark and the flag fall
        // back in step with it.
        if (IsTopmost()) {
            SetTopmost(false);
            CheckSystemMenu(ID_ALWAYS_ON_TOP, false);
            m_alwaysOnTop = false;
        } else {
            SetTopmost(true);
            CheckSystemMenu(ID_ALWAYS_ON_TOP, true);
            m_alwaysOnTop = true;
        }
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
    case ID_OPEN_WINDOW:
        ShowWindow(true);
        SetForegroundWindow();
        return;
    case ID_ALWAYS_ON_TOP:
        onTopFromTray();
        return;
    default:
        PropertySheet::OnCommand(id, notification);
        return;
    }
}

int CK9172uiDlg::HelpContextForTab(int tab)
{
    // Tabs count in AddPage order: 0 is the status page, 4 the version page. An index outside 0 to
    // 5 gets topic 1000.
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
    ShowHelp(HelpContextForTab(GetActiveIndex()));
}

void CK9172uiDlg::OnDestroy()
{
    KillTimer(kPollTimer);
    // With no adapter to reach there is no claim to give back, and the rest of the shutdown goes
    // on.
    if (ReopenAdapter()) {
        DriverCommandBlock block;
        block.setCode(CMD_EXTERNAL_CONFIG);
        block.setU16(0, 1);
        Exchange(IOCTL_SET, block);
        CloseAdapter();
    }
    // The watch goes before the channel closes, as it watches that channel's descriptor.
    m_instanceWatch.reset();
    m_instance.close();
    m_tray.remove();
}

intptr_t CK9172uiDlg::OnMessage(unsigned message, uintptr_t, intptr_t)
{
    if (message == WM_START_SURVEY)
        StartSurvey();
    return 0;
}

void CK9172uiDlg::ApplyActiveProfile()
{
    profiles::ApplyActiveProfile(m_record);
}

void CK9172uiDlg::DownloadSettings()
{
    const auto result = adapter::DownloadSettings(m_record);
    // Without a power level in the result, the page keeps the text it has.
    if (result.powerLevelText)
        m_statusPage.m_powerLevel = QString::fromStdString(*result.powerLevelText);
}

void CK9172uiDlg::LoadDriverParameters()
{
    profiles::LoadDriverParameters(m_record);
}

void CK9172uiDlg::serveInstance()
{
    m_instance.serve([this](platform::InstanceRequest request) {
        // A request other than Close brings the window forward.
        if (request == platform::InstanceRequest::Close) {
            // As the tray menu's "exit": the sheet ends.
            OnCommand(IDCANCEL, BN_CLICKED);
        } else {
            ShowWindow(true);
            SetForegroundWindow();
        }
    });
}

void CK9172uiDlg::showStoreNotices()
{
    // Runs at start-up and before each poll, so a notice that arises later is shown too.
    for (const auto& notice : platform::TakeHiveNotices())
        AfxMessageBox(QString::fromStdString(notice), MB_OK | MB_ICONWARNING);
}
