// The main sheet's notification icon: its states, its clicks and its menu.

#include "app/display_text.h"
#include "app/main_sheet.h"
#include "framework/resources.h"
#include "res/menus.h"
#include "res/string_table.h"

using namespace framework;

namespace {

constexpr int kTipLength = 63;

struct TrayPresentation
{
    int icon;
    int tip;
};

// By tray state 1 connected, 2 not connected, 3 no adapter, 4 WEP key error.
constexpr TrayPresentation kTrayStates[] = {
    {IDI_CONNECTED, res::IDS_TIP_CONNECTED},
    {IDI_NOT_CONNECTED, res::IDS_TIP_NOT_CONNECTED},
    {IDI_TROUBLE, res::IDS_TIP_DEVICE_REMOVED},
    {IDI_TROUBLE, res::IDS_TIP_WEP_KEY_ERROR},
};

} // namespace

void CK9172uiDlg::ApplyTrayState(int state)
{
    // Keeps state - 1 inside the four table entries: state 4 reads entry 3, while 0 or 5 changes
    // nothing.
    if (state < 1 || state > 4)
        return;
    const TrayPresentation& presentation = kTrayStates[state - 1];
    std::string tip = res::StringTable(presentation.tip);
    if (state == 1)
        tip += m_networkName;
    // Cut after the network name is appended, so a long name loses its end and the state text in
    // front survives.
    tip.resize(std::min<size_t>(tip.size(), kTipLength));
    // With no adapter the icon is removed and the window hidden too, so this state never reaches
    // modify.
    if (state == 3) {
        m_tray.remove();
        ShowWindow(false);
        return;
    }
    m_tray.modify(presentation.icon, DisplayText(tip));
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
        SetForegroundWindow();
        const unsigned command = TrackPopupMenu(res::LoadMenu(res::IDR_TRAY_MENU), 0, checked);
        // Zero means nothing was chosen; a choice is handled like a button click.
        if (command != 0)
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

// Toggles by what IsTopmost reports, then updates both the system menu's tick and m_alwaysOnTop,
// which decides the tick in the tray menu.
void CK9172uiDlg::onTopFromTray()
{
    if (IsTopmost()) {
        SetTopmost(false);
        CheckSystemMenu(ID_ALWAYS_ON_TOP, false);
        m_alwaysOnTop = false;
        return;
    }
    ShowWindow(true);
    SetForegroundWindow();
    SetTopmost(true);
    CheckSystemMenu(ID_ALWAYS_ON_TOP, true);
    m_alwaysOnTop = true;
}

// Without a notification icon a hidden window could not be clicked back, so it is minimized
// instead.
void CK9172uiDlg::hideToTray()
{
    if (NotifyIcon::available())
        ShowWindow(false);
    else
        MinimizeWindow();
}
