/*
 * Reads an operating system version from an environment variable, or falls back to the default
 * OsVersionInfo. A malformed override is reported and then treated like an unset one, so
 * GetOsVersionInfo always returns a value.
 */
#include "platform/os_version.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

std::optional<OsVersionInfo> ParseOsVersion(const char* text)
{
    if (!text)
        return std::nullopt;
    OsVersionInfo info;
    uint32_t* fields[] = {&info.platformId, &info.major, &info.minor};
    const char* at = text;
    for (int i = 0; i < 3; ++i) {
        // Needed because strtoul itself would skip leading blanks and accept a sign.
        if (*at < '0' || *at > '9')
            return std::nullopt;
        char* end = nullptr;
        const unsigned long value = std::strtoul(at, &end, 10);
        if (value > 0xffffffffUL || end - at > 10)
            return std::nullopt;
        *fields[i] = static_cast<uint32_t>(value);
        at = end;
        if (i < 2) {
            if (*at != '.')
                return std::nullopt;
            ++at;
        }
    }
    if (*at != '\0')
        return std::nullopt;
    return info;
}

std::optional<OsVersionInfo> GetOsVersionInfo()
{
    const char* override = std::getenv("K9172_OS_VERSION");
    if (override && *override) {
        if (auto info = ParseOsVersion(override))
            return info;
        std::fprintf(stderr, "k9172: K9172_OS_VERSION=%s is not platform.major.minor; ignored\n", override);
    }
    return OsVersionInfo{};
}

} // namespace platform
