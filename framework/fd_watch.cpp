/*
 * Calls a function through a read notifier that lives as long as the watch; the descriptor itself
 * is not closed here.
 */
#include "framework/fd_watch.h"

#include <QSocketNotifier>

namespace framework {

FdWatch::FdWatch(int fd, std::function<void()> onReadable)
    : m_notifier(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read))
{
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [callback = std::move(onReadable)] { callback(); });
}

FdWatch::~FdWatch() = default;

} // namespace framework
