// The table of profile values: what a reader gets from an empty section, and what a seed writes.

#include "profiles/profile_store.h"
#include "profiles/profile_values.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>

namespace {

class ProfileValuesTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;
};

TEST_F(ProfileValuesTest, ReadDefaultsOfAnEmptySection)
{
    const std::string section = profiles::ProfileSection("Empty");
    EXPECT_EQ(profiles::ReadProfileText(section, "SSID"), "ANY");
    EXPECT_EQ(profiles::ReadProfileInt(section, "ConRate"), 15);
    EXPECT_EQ(profiles::ReadProfileInt(section, "ChanSel"), 1);
    EXPECT_EQ(profiles::ReadProfileInt(section, "KeyFormat"), 0);
    EXPECT_EQ(profiles::ReadProfileInt(section, "beacon"), 0) << "names compare without regard to case";
}

TEST_F(ProfileValuesTest, SeedWritesTheFixedNewProfileDefaultsInTheGivenOrder)
{
    const std::string section = profiles::ProfileSection("New");
    const char* const names[] = {"Beacon", "KeyFormat", "SSID", "ChanSel", "AreaSel"};
    profiles::SeedProfileValues(section, names);
    EXPECT_EQ(profiles::GetProfileInt(section, "Beacon", -1), 100);
    EXPECT_EQ(profiles::GetProfileInt(section, "KeyFormat", -1), 1);
    EXPECT_EQ(profiles::GetProfileString(section, "SSID", "none"), "ANY");
    EXPECT_EQ(profiles::GetProfileInt(section, "ChanSel", -1), -1) << "comes from the record, not the table";
    EXPECT_EQ(profiles::GetProfileInt(section, "AreaSel", -1), -1) << "no page writes it";
}

TEST_F(ProfileValuesTest, RenameCarriesEveryValueButTheMarkAndTheAccessPoint)
{
    int renamed = 0;
    for (const auto& row : profiles::ProfileValues()) {
        if (row.renamed)
            ++renamed;
        else
            EXPECT_TRUE(std::string(row.name) == "valid" || std::string(row.name) == "BSSID") << row.name;
    }
    EXPECT_EQ(renamed, 32);
    EXPECT_EQ(profiles::ProfileValueRow("ConRate").renameInt, 0);
}

} // namespace
