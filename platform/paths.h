#pragma once
// Where the hives and the runtime sockets live, and the private folders that hold them.

#include <string>

namespace platform {

std::string UserHivePath();
std::string MachineHivePath();
// The per-user runtime folder for sockets and locks; created 0700 when missing.
std::string RuntimeDir();
// The same folder's path, not made: for a client, which finds a socket there or none.
std::string RuntimeDirPath();

// Creates the folder (and missing parents) with mode 0700 for the folders it creates.
// Refuses a folder owned by another user or reachable by group or others when it must be private.
bool EnsurePrivateDir(const std::string& dir);

std::string DirName(const std::string& path);

} // namespace platform
