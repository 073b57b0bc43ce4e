#pragma once
// The OS version code, set once at start-up: 1 Windows 95, 2 Windows 98, 3 Windows Me, 4 Windows NT 4 or
// older, 5 Windows 2000, 6 Windows XP, 0 anything else (Linux included).

#include "platform/os_version.h"

#include <optional>

namespace platform {

constexpr int kOsWindowsMe = 3;
constexpr int kOsWindowsXp = 6;

int GetOsVersionCode(const std::optional<platform::OsVersionInfo>& info);
int OsVersionCode();
void SetOsVersionCode(int code);

} // namespace platform
