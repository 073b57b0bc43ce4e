// The operating system's version and its stand-in from K9172_OS_VERSION.

#include "platform/os_version.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::OsVersionInfo;

// Checks version parsing twice: ParseOsVersion directly against a table, then GetOsVersionInfo
// through the K9172_OS_VERSION environment variable. The numbers in a row marked invalid are
// placeholders and are not compared. The variable belongs to the whole process, so the second test
// clears it before its first check and again at its end.
struct Row
{
    const char* text;
    bool valid;
    uint32_t platformId, major, minor;
};

TEST(OsVersionTest, ParsesPlatformMajorMinor)
{
    const Row rows[] = {
        {"2.5.1", true, 2, 5, 1},
        {"1.4.10", true, 1, 4, 10},
        {"1.4.0", true, 1, 4, 0},
        {"2.5", false, 0, 0, 0},
        {"2.5.1.0", false, 0, 0, 0},
        {"a.b.c", false, 0, 0, 0},
        {"2.5.1x", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"-2.5.1", false, 0, 0, 0},
        {"2..1", false, 0, 0, 0},
        {"99999999999.5.1", false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto info = platform::ParseOsVersion(row.text);
        ASSERT_EQ(info.has_value(), row.valid);
        if (info) {
            EXPECT_EQ(info->platformId, row.platformId);
            EXPECT_EQ(info->major, row.major);
            EXPECT_EQ(info->minor, row.minor);
        }
    }
}

TEST(OsVersionTest, LinuxIsOtherUnlessOverridden)
{
    unsetenv("K9172_OS_VERSION");
    EXPECT_EQ(platform::GetOsVersionInfo()->platformId, platform::kPlatformOther);

    // The variable must be read anew on each call: a result cached by the call above would fail
    // here.
    setenv("K9172_OS_VERSION", "2.5.1", 1);
    auto xp = platform::GetOsVersionInfo();
    EXPECT_EQ(xp->platformId, 2u);
    EXPECT_EQ(xp->minor, 1u);

    // A text that does not parse counts as no override.
    setenv("K9172_OS_VERSION", "windows", 1);
    EXPECT_EQ(platform::GetOsVersionInfo()->platformId, platform::kPlatformOther);
    unsetenv("K9172_OS_VERSION");
}

} // namespace
