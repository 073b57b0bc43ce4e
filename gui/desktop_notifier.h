#pragma once
// Notices on the desktop: through the desktop's notification service (org.freedesktop.Notifications on the
// session bus) where one answers, else as the notification icon's own balloon. Nothing waits for the
// service: it answers later, and a notice it does not take becomes a balloon then.

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace gui {

struct DesktopNotice
{
    // Plain text; the summary names the network, the body never carries outside text (services may read
    // it as markup).
    QString summary;
    QString body;
    // The kind of event, in the notification service's terms ("network.connected").
    QString category;
};

// With a hook set, no notice reaches the desktop: the hook receives it. An empty hook restores the desktop.
using NoticeHook = std::function<void(const DesktopNotice& notice)>;
void SetNoticeHook(NoticeHook hook);

class DesktopNotifier final
{
public:
    using Balloon = std::function<void(const QString& title, const QString& text)>;

    explicit DesktopNotifier(Balloon balloon);
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    void show(const DesktopNotice& notice);
    // The service's id of the last notice it took; 0 before it took one.
    unsigned lastId() const { return m_lastId; }

private:
    Balloon m_balloon;
    // The service's id of the last notice: the next one takes its place rather than piling up.
    unsigned m_lastId = 0;
    std::unique_ptr<QObject> m_context;
};

} // namespace gui
