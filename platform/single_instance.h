#pragma once
// One running instance per user and program name: a lock decides the primary, and a local socket lets a
// later start ask it to show its window or to close. Only peers of the same user are heard, only the two
// requests are understood, and nobody waits longer than a couple of seconds.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// How long a later start waits for the primary's answer.
constexpr int kInstanceTimeoutMs = 2000;
// How long the primary, on its window's thread, waits for a peer's request: a silent peer is dropped.
constexpr int kInstanceServeMs = 100;

enum class InstanceRequest {
    Show,
    Close,
};

// Held by the primary for the life of the process.
class InstanceLock final
{
public:
    // Nothing when another instance holds the lock, or when the lock file cannot be opened at all; then
    // error says why (the runtime folder cannot be used).
    static std::optional<InstanceLock> Acquire(const std::string& name, std::string* error = nullptr);
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&&) = delete;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd) : m_fd(fd) {}
    int m_fd;
};

// The primary's end, open while its main window exists.
class InstanceServer final
{
public:
    InstanceServer() = default;
    ~InstanceServer();
    InstanceServer(const InstanceServer&) = delete;
    InstanceServer& operator=(const InstanceServer&) = delete;

    bool listen(const std::string& name);
    void close();
    // The socket to watch for a waiting peer.
    int fd() const { return m_fd; }
    // Takes one waiting peer's request, runs the handler and answers; a malformed request is dropped.
    void serve(const std::function<void(InstanceRequest)>& handler);

private:
    int m_fd = -1;
    std::string m_path;
};

// A request as it arrives ("show\n" or "close\n"); nothing for anything else.
std::optional<InstanceRequest> ParseInstanceRequest(const char* data, size_t size);

enum class InstanceAnswer {
    Done,       // the primary carried out the request
    NoInstance, // nothing listens: no primary, or one whose window does not exist
    NoAnswer,   // a primary is there but did not answer in time
};

InstanceAnswer SendToInstance(const std::string& name, InstanceRequest request);

} // namespace platform
