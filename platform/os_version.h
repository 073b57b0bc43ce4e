#pragma once
// The operating system's version as the extended version information reports it.

#include <cstdint>
#include <optional>

namespace platform {

enum PlatformId : uint32_t {
    kPlatformWin32s = 0,
    kPlatformWindows9x = 1,
    kPlatformWindowsNt = 2,
    // Not a Windows platform at all; this is what Linux reports.
    kPlatformOther = 0xffff,
};

struct OsVersionInfo
{
    uint32_t platformId = kPlatformOther;
    uint32_t major = 0;
    uint32_t minor = 0;
};

// K9172_OS_VERSION=platform.major.minor stands in for the running system (2.5.1 is Windows XP); a malformed
// value is ignored with one line on stderr.
std::optional<OsVersionInfo> GetOsVersionInfo();
std::optional<OsVersionInfo> ParseOsVersion(const char* text);

} // namespace platform
