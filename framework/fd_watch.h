#pragma once
// Runs a function on the user-interface thread whenever a file descriptor has something to read.

#include <functional>
#include <memory>

class QSocketNotifier;

namespace framework {

class FdWatch final
{
public:
    FdWatch(int fd, std::function<void()> onReadable);
    ~FdWatch();
    FdWatch(const FdWatch&) = delete;
    FdWatch& operator=(const FdWatch&) = delete;

private:
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace framework
