/*
 * Keeps one tray icon, passes its activations to the owner as mouse messages, and runs pop-up
 * menus built from a resource menu. The tray object is made by the first add and then kept, since
 * remove only hides it; add, modify and remove therefore go by visibility. The menu code does not
 * depend on the icon. The availability override and the menu hook are state shared by the whole
 * process.
 */
#include "framework/notify_icon.h"

#include "framework/resources.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTextDocument>

namespace framework {
namespace {

std::optional<bool> g_availableOverride;

PopupMenuHook& MenuHook()
{
    // Built on first use, so the hook can be set even while other files' statics are being
    // initialized.
    static PopupMenuHook hook;
    return hook;
}

// A tip is plain text: a network name that looks like markup must not be rendered as markup.
QString PlainTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    // The paragraph tag makes Qt treat the text as rich, so the escapes are decoded again:
    // "<b>x</b>" appears with its tags as typed, and pre keeps its spaces.
    return QStringLiteral("<p style='white-space:pre'>") + tip.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace

NotifyIcon::NotifyIcon(std::function<void(int)> onMouse) : m_onMouse(std::move(onMouse)) {}

// Defined here because the header only declares QSystemTrayIcon, and unique_ptr needs the complete
// type to delete it.
NotifyIcon::~NotifyIcon() = default;

bool NotifyIcon::available()
{
    return g_availableOverride.value_or(QSystemTrayIcon::isSystemTrayAvailable());
}

void NotifyIcon::SetAvailableOverride(std::optional<bool> available)
{
    g_availableOverride = available;
}

void NotifyIcon::show(int iconId, const QString& tip)
{
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>();
        // The lambda holds this, which is sound because the icon that sends the signal is owned by
        // this object and copying is deleted.
        QObject::connect(m_icon.get(), &QSystemTrayIcon::activated, m_icon.get(),
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             switch (reason) {
                             case QSystemTrayIcon::Trigger:
                                 m_onMouse(WM_LBUTTONDOWN);
                                 break;
                             case QSystemTrayIcon::DoubleClick:
                                 m_onMouse(WM_LBUTTONDBLCLK);
                                 break;
                             case QSystemTrayIcon::Context:
                                 m_onMouse(WM_RBUTTONDOWN);
                                 break;
                             default:
                                 break;
                             }
                         });
    }
    // LoadIcon builds the icon from its files on each call, so an unchanged id skips it, also when
    // the icon is added again after remove.
    if (iconId != m_iconId)
        m_icon->setIcon(LoadIcon(iconId));
    if (tip != m_tip)
        m_icon->setToolTip(PlainTip(tip));
    m_iconId = iconId;
    m_tip = tip;
    m_icon->show();
}

bool NotifyIcon::add(int iconId, const QString& tip)
{
    if (isShown())
        return false;
    show(iconId, tip);
    return true;
}

bool NotifyIcon::modify(int iconId, const QString& tip)
{
    if (!isShown())
        return false;
    show(iconId, tip);
    return true;
}

bool NotifyIcon::remove()
{
    if (!isShown())
        return false;
    m_icon->hide();
    return true;
}

void NotifyIcon::showBalloon(const QString& title, const QString& text)
{
    if (isShown())
        m_icon->showMessage(PlainTip(title), PlainTip(text), QSystemTrayIcon::Information);
}

bool NotifyIcon::isShown() const
{
    return m_icon && m_icon->isVisible();
}

void SetPopupMenuHook(PopupMenuHook hook)
{
    MenuHook() = std::move(hook);
}

unsigned TrackPopupMenu(const res::Menu& menu, int defaultPosition, const std::set<int>& checked,
                        const std::vector<PopupEntry>& leading)
{
    if (MenuHook())
        return MenuHook()(menu, defaultPosition, checked, leading);
    QMenu popup;
    for (const PopupEntry& entry : leading) {
        if (entry.command == 0 && entry.text.isEmpty()) {
            popup.addSeparator();
            continue;
        }
        // Copied because replace edits in place; "A&B" becomes "A&&B", which the menu draws as
        // "A&B".
        QString text = entry.text;
        QAction* action = popup.addAction(text.replace(QLatin1Char('&'), QLatin1String("&&")));
        action->setData(entry.command);
        action->setCheckable(entry.checkable);
        action->setChecked(entry.checked);
        action->setEnabled(entry.enabled);
    }
    if (!leading.empty())
        popup.addSeparator();
    int position = 0;
    for (const res::MenuItem& item : menu.items) {
        if (item.command == 0) {
            popup.addSeparator();
        } else {
            // Ampersands are left alone here, so they mark mnemonics, unlike in the leading
            // entries.
            QAction* action = popup.addAction(QString::fromUtf8(item.text));
            action->setData(item.command);
            if (checked.count(position)) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            if (position == defaultPosition)
                popup.setDefaultAction(action);
        }
        // Separators count too: in item, separator, item, the last one is position 2.
        ++position;
    }
    // Blocks until the menu closes; dismissing it gives null, hence 0.
    QAction* chosen = popup.exec(QCursor::pos());
    return chosen ? chosen->data().toUInt() : 0;
}

} // namespace framework
