#pragma once
// The icon in the notification area, with its tip, its mouse messages and its pop-up menu.

#include "res/menus.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QSystemTrayIcon;

namespace framework {

// Mouse messages delivered to the owner.
constexpr int WM_LBUTTONDOWN = 0x201;
constexpr int WM_LBUTTONDBLCLK = 0x203;
constexpr int WM_RBUTTONDOWN = 0x204;

class NotifyIcon final
{
public:
    explicit NotifyIcon(std::function<void(int mouseMessage)> onMouse);
    ~NotifyIcon();
    NotifyIcon(const NotifyIcon&) = delete;
    NotifyIcon& operator=(const NotifyIcon&) = delete;

    // As the shell's icon operations: add shows the icon, modify changes a shown one, delete removes it.
    bool add(int iconId, const QString& tip);
    bool modify(int iconId, const QString& tip);
    bool remove();

    // The icon's own balloon message, in plain text; nothing while the icon is not shown.
    void showBalloon(const QString& title, const QString& text);

    bool isShown() const;
    int iconId() const { return m_iconId; }
    QString tip() const { return m_tip; }

    // Whether the desktop has a notification area at all.
    static bool available();
    // Test hook: what available() answers, or the desktop's own answer again with nullopt.
    static void SetAvailableOverride(std::optional<bool> available);

private:
    void show(int iconId, const QString& tip);

    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::function<void(int)> m_onMouse;
    int m_iconId = 0;
    QString m_tip;
};

// An item a pop-up menu shows above its resource's items; a separator has command 0 and no text.
struct PopupEntry
{
    // Shown as it is (an ampersand is no mnemonic), and the item's name for a screen reader.
    QString text;
    unsigned command = 0;
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
};

// Shows a pop-up menu at the mouse pointer and returns the chosen command, 0 for none. The leading entries
// come first, with a separator after them; then the menu's items, those at the positions in `checked`
// (positions among the menu's items) with a check mark, the one at `defaultPosition` shown as the default.
unsigned TrackPopupMenu(const res::Menu& menu, int defaultPosition, const std::set<int>& checked,
                        const std::vector<PopupEntry>& leading = {});
// Test hook: answers TrackPopupMenu instead of showing a menu; receives what would have been shown.
using PopupMenuHook =
    std::function<unsigned(const res::Menu& menu, int defaultPosition, const std::set<int>& checked,
                           const std::vector<PopupEntry>& leading)>;
void SetPopupMenuHook(PopupMenuHook hook);

} // namespace framework
