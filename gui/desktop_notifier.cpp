/*
 * Sends a notice to the hook if one is set, else to the notification service over the session bus,
 * else to the balloon. The call is asynchronous: its reply handler either keeps the returned id
 * for the next notice or falls back to the balloon.
 */
#include "gui/desktop_notifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QVariantMap>

namespace gui {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// A service that has not answered by then is taken as absent; the notice becomes a balloon.
constexpr int kReplyTimeoutMs = 5000;
// The service's own choice of how long a notice stays.
constexpr int kServiceTimeout = -1;

// A local static is created on first use, so a hook can be set regardless of the order in which
// other statics are initialised.
NoticeHook& Hook()
{
    static NoticeHook hook;
    return hook;
}

} // namespace

void SetNoticeHook(NoticeHook hook)
{
    Hook() = std::move(hook);
}

DesktopNotifier::DesktopNotifier(Balloon balloon)
    : m_balloon(std::move(balloon)), m_context(std::make_unique<QObject>())
{
}

// Defined here because the header only declares QObject, and deleting m_context needs the complete
// type.
DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::show(const DesktopNotice& notice)
{
    if (Hook()) {
        Hook()(notice);
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_balloon(notice.summary, notice.body);
        return;
    }
    const QString application = QCoreApplication::applicationName();
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("category"), notice.category},
                            {QStringLiteral("desktop-entry"), application}};
    // The order and types of these arguments form the call's signature and must stay as they are.
    // A nonzero m_lastId asks the service to replace that notice.
    call << application << m_lastId << application << notice.summary << notice.body << QStringList() << hints
         << kServiceTimeout;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyTimeoutMs), m_context.get());
    // m_context owns the watcher and is the receiver of the signal, so destroying the notifier
    // also ends the handler that uses this. The notice is captured by value because show has
    // returned by then.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_context.get(),
                     [this, notice](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<unsigned> reply = *finished;
                         if (reply.isError())
                             m_balloon(notice.summary, notice.body);
                         else
                             m_lastId = reply.value();
                         finished->deleteLater();
                     });
}

} // namespace gui
