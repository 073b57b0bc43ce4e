// Start-up logic: the command line as Windows hands it over, and the OS version code.

#include "app/command_line.h"
#include "platform/os_version_code.h"

#include <gtest/gtest.h>

namespace {

// The signal is simply the last character of the joined line. Without arguments it is the 'i' of
// the program name, and "hours" gives the same 's' as a plain s. An argument that is empty or
// contains a space is quoted, so a line ending in one yields the quote: "stop r" does not give
// 'r'.
TEST(CommandLineTest, JoinsAndQuotesAsWindowsDoes)
{
    const struct
    {
        std::vector<std::string> argv;
        std::string line;
        char signal;
    } rows[] = {
        {{"/usr/bin/k9172ui"}, "/usr/bin/k9172ui", 'i'},
        {{"/usr/bin/k9172ui", "s"}, "/usr/bin/k9172ui s", 's'},
        {{"/usr/bin/k9172ui", "r"}, "/usr/bin/k9172ui r", 'r'},
        {{"/opt/my apps/k9172ui"}, "\"/opt/my apps/k9172ui\"", '"'},
        {{"k9172ui", "stop r"}, "k9172ui \"stop r\"", '"'},
        {{"k9172ui", ""}, "k9172ui \"\"", '"'},
        {{"k9172ui", "hours"}, "k9172ui hours", 's'},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(app::JoinCommandLine(row.argv), row.line);
        EXPECT_EQ(app::CommandLineSignal(row.line), row.signal) << row.line;
    }
    EXPECT_EQ(app::CommandLineSignal(""), '\0');
}

// Versions between listed ones give 0, such as 1.4.3, though 2.3.51 and 2.4.0 share code 4. The
// parts count as whole numbers: 1.4.10 has its own code, and 2.10.0 has none.
TEST(OsVersionCodeTest, MapsEveryVersionOfTheTable)
{
    const struct
    {
        const char* version;
        int code;
    } rows[] = {
        {"1.4.0", 1},  {"1.4.10", 2}, {"1.4.90", 3}, {"1.4.3", 0}, {"1.5.0", 0},
        {"2.3.51", 4}, {"2.4.0", 4},  {"2.5.0", 5},  {"2.5.1", 6}, {"2.5.2", 0},
        {"2.6.0", 0},  {"2.10.0", 0}, {"0.3.1", 0},  {"3.5.1", 0}, {"65535.0.0", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::GetOsVersionCode(platform::ParseOsVersion(row.version)), row.code) << row.version;
    // No version at all and a default one both give 0.
    EXPECT_EQ(platform::GetOsVersionCode(std::nullopt), 0);
    EXPECT_EQ(platform::GetOsVersionCode(platform::OsVersionInfo{}), 0) << "Linux";
}

} // namespace
