// The main sheet's notification icon: its states, its clicks and its menu.

#include "framework/resources.h"
#include "gui/display_text.h"
#include "gui/main_sheet.h"
#include "gui/tray_menu.h"
#include "res/icons.h"
#include "res/menus.h"
#include "res/string_table.h"

using namespace framework;
using driver::TrayState;

namespace {

constexpr int kTipLength = 63;

struct TrayPresentation
{
    int icon;
    int tip;
};

// By tray state 1 connected, 2 not connected, 3 no adapter, 4 WEP key error.
constexpr TrayPresentation kTrayStates[] = {
    {res::IDI_CONNECTED, res::IDS_TIP_CONNECTED},
    {res::IDI_NOT_CONNECTED, res::IDS_TIP_NOT_CONNECTED},
    {res::IDI_TROUBLE, res::IDS_TIP_DEVICE_REMOVED},
    {res::IDI_TROUBLE, res::IDS_TIP_WEP_KEY_ERROR},
};

} // namespace

void CK9172uiDlg::ApplyTrayState(TrayState state)
{
    if (state == TrayState::None)
        return;
    const TrayPresentation& presentation = kTrayStates[static_cast<int>(state) - 1];
    // A refused WPA passphrase is the key error of its own words.
    const bool wpaKeyError = state == TrayState::WepKeyError && m_state.record.WpaMode != 0;
    std::string tip = res::StringTable(wpaKeyError ? res::IDS_TIP_WPA_KEY_ERROR : presentation.tip);
    if (state == TrayState::Connected)
        tip += m_state.networkName;
    tip.resize(std::min<size_t>(tip.size(), kTipLength));
    if (state == TrayState::NoAdapter) {
        m_tray.remove();
        // Told once the icon is gone: a balloon of the removal brings it back for itself (showBalloon).
        noticeTrayChange(state);
        // Without a notification area the window is the only way back: it is minimized, not hidden.
        hideToTray();
        return;
    }
    noticeTrayChange(state);
    m_tray.modify(presentation.icon, DisplayText(tip));
}

gui::TrayMenuState CK9172uiDlg::trayMenuState() const
{
    gui::TrayMenuState state;
    state.adapterPresent = m_state.trayState != TrayState::None && m_state.trayState != TrayState::NoAdapter;
    state.radioOn = m_state.radioOn != 0;
    state.hardwareSwitch = m_state.hardwareSwitch != 0;
    state.connected =
        m_state.trayState == TrayState::Connected || m_state.trayState == TrayState::WepKeyError;
    state.joinedSsid = m_state.networkName;
    state.searching = m_statusPoll.surveyPending();
    return state;
}

// The poll surveys by itself only while the adapter is not connected: an opening of the menu asks for a
// survey where the last one collected is not fresh, so that the next opening lists the networks in range
// now. The menu itself shows what the poll has, with no exchange of its own.
void CK9172uiDlg::refreshTrayNetworks()
{
    const gui::TrayMenuState state = trayMenuState();
    if (!state.adapterPresent || !state.radioOn || state.searching)
        return;
    if (m_surveyCollected.isValid() && !m_surveyCollected.hasExpired(gui::kTrayNetworksFreshMs))
        return;
    m_state.scanDelay = false;
    StartSurvey();
}

void CK9172uiDlg::showSurveyTab()
{
    ShowWindow(true);
    SetForegroundWindow();
    SetActivePage(kSurveyTab);
}

void CK9172uiDlg::OnTrayNotify(int mouseMessage)
{
    switch (mouseMessage) {
    case WM_RBUTTONDOWN: {
        if (IsWindowVisible()) {
            SetForegroundWindow();
            return;
        }
        std::set<int> checked;
        if (m_alwaysOnTop)
            checked.insert(1);
        if (NoticesOn())
            checked.insert(2);
        SetForegroundWindow();
        refreshTrayNetworks();
        // The networks are those the menu shows, whatever the poll finds while it is open.
        const gui::TrayMenuState menuState = trayMenuState();
        const std::vector<driver::SurveyNetwork> offered =
            gui::TrayNetworks(m_surveyPage.m_surveyList, menuState);
        const unsigned command = TrackPopupMenu(res::LoadMenu(res::IDR_TRAY_MENU), 0, checked,
                                                gui::TrayMenuEntries(offered, menuState));
        if (command >= res::ID_TRAY_NETWORK && command < res::ID_TRAY_NETWORK + offered.size())
            PickSurveyNetwork(offered[command - res::ID_TRAY_NETWORK]);
        else if (command == res::ID_MORE_NETWORKS)
            showSurveyTab();
        else if (command == res::ID_WIFI)
            m_statusPage.SwitchRadio(m_state.radioOn == 0);
        else if (command != 0)
            OnCommand(static_cast<int>(command), BN_CLICKED);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ShowWindow(true);
        return;
    default:
        return;
    }
}

void CK9172uiDlg::toggleAlwaysOnTop(bool showFirst)
{
    const bool on = !IsTopmost();
    if (on && showFirst) {
        ShowWindow(true);
        SetForegroundWindow();
    }
    SetTopmost(on);
    CheckSystemMenu(res::ID_ALWAYS_ON_TOP, on);
    m_alwaysOnTop = on;
}

void CK9172uiDlg::hideToTray()
{
    if (NotifyIcon::available())
        ShowWindow(false);
    else
        MinimizeWindow();
}
