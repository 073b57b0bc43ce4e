#pragma once
// Local stream sockets between this user's own processes: connect, listen, whole reads and writes.

#include <chrono>
#include <cstddef>
#include <string>

namespace platform {

// Connected socket, or -1. Reads and writes on it give up after timeoutMs.
int ConnectUnix(const std::string& path, int timeoutMs);
// Listening socket at path, or -1; its folder is made (0700) where missing. A socket file left behind is
// replaced only when nothing answers on it.
int ListenUnix(const std::string& path);
// Accepted socket from a peer of this user, or -1 (a peer of another user is closed at once).
int AcceptSameUser(int listener, int timeoutMs);
bool PeerIsSameUser(int fd);
void SetTimeouts(int fd, int timeoutMs);
// Whole transfers; false on error, end of stream or time-out.
bool ReadFull(int fd, void* data, size_t size);
bool WriteFull(int fd, const void* data, size_t size);

// Whole transfers that end by a point in time, however the peer dribbles or stalls: false on error, end of
// stream or a missed deadline.
using Deadline = std::chrono::steady_clock::time_point;
Deadline DeadlineIn(int milliseconds);
bool ReadFull(int fd, void* data, size_t size, Deadline deadline);
bool WriteFull(int fd, const void* data, size_t size, Deadline deadline);

} // namespace platform
