/*
 * Maps a platform, major and minor version to one small code and keeps a process-wide code, which
 * stays 0 until it is set. The mapping does not store its result; the caller passes it to
 * SetOsVersionCode.
 */
#include "platform/os_version_code.h"

namespace platform {
namespace {

int g_code = 0;

} // namespace

// Version 2.5.1 gives 6, while 2.5.2 matches no case and gives 0.
int GetOsVersionCode(const std::optional<platform::OsVersionInfo>& info)
{
    if (!info)
        return 0;
    if (info->platformId == platform::kPlatformWindows9x && info->major == 4) {
        switch (info->minor) {
        case 0:
            return 1;
        case 10:
            return 2;
        case 90:
            return 3;
        default:
            return 0;
        }
    }
    if (info->platformId == platform::kPlatformWindowsNt) {
        if (info->major <= 4)
            return 4;
        if (info->major == 5 && info->minor == 0)
            return 5;
        if (info->major == 5 && info->minor == 1)
            return 6;
    }
    return 0;
}

int OsVersionCode()
{
    return g_code;
}

void SetOsVersionCode(int code)
{
    g_code = code;
}

} // namespace platform
