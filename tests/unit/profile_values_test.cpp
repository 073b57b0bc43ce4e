// The table of profile values: what a reader gets from an empty section, and what a seed writes.

#include "driver/driver_commands.h"
#include "profiles/profile_store.h"
#include "profiles/profile_values.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>

namespace {

// Checks how the values of a wireless profile are read, seeded, renamed and removed. A test gets a
// section name from ProfileSection, writes to that section, and reads it back in one of two ways.
// The ReadProfile calls fill a missing value from a default, while GetProfileInt and
// GetProfileString return the fallback they are handed, so they show what is really stored. The
// fixture gives each test its own TempRuntime, so nothing written by one test reaches the next.
class ProfileValuesTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;
};

TEST_F(ProfileValuesTest, ReadDefaultsOfAnEmptySection)
{
    // Nothing is ever written to this section, so each result below is purely a default.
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
    // The fallback -1 is no value the seed writes, so a result of -1 means the name was left
    // unwritten. Seeding and reading use different defaults: a seeded Beacon is 100 and KeyFormat
    // 1, while both read as 0 from an empty section.
    EXPECT_EQ(profiles::GetProfileInt(section, "Beacon", -1), 100);
    EXPECT_EQ(profiles::GetProfileInt(section, "KeyFormat", -1), 1);
    EXPECT_EQ(profiles::GetProfileString(section, "SSID", "none"), "ANY");
    EXPECT_EQ(profiles::GetProfileInt(section, "ChanSel", -1), -1) << "comes from the record, not the table";
    EXPECT_EQ(profiles::GetProfileInt(section, "AreaSel", -1), -1) << "no page writes it";
}

// Every value that picks an item of a list: a stored number that names no item reads as the new-profile
// default; one that names an item, and a missing one, read as they are (or as the reader's default).
TEST_F(ProfileValuesTest, ChoicesThatNameNoItemReadAsTheNewProfileDefault)
{
    // The number of valid items can depend on another value: WepKeyID 4 is kept with EncryMode 1
    // but reads as 0 with EncryMode 0, and 5 is out of range even with EncryMode 1. KeyFormat 3
    // falls back to 1 rather than 0, because the fallback is the new-profile default of that name.
    const struct
    {
        const char* name;
        int encryMode; // -1: not stored
        // The marker cannot be -1 here, since one Antenna row really stores -1 and expects 0.
        int stored;    // -999: not stored
        int expected;
    } rows[] = {
        {"NetworkType", -1, 2, 1},   {"NetworkType", -1, 0, 0}, {"ConRate", -1, 5, 0},
        {"ConRate", -1, 15, 0},      {"ConRate", -1, 4, 4},     {"Antenna", -1, 5, 0},
        {"Antenna", -1, 1, 1},       {"Antenna", -1, -1, 0},    {"AuthAlgorithm", -1, 4, 0},
        {"AuthAlgorithm", -1, 1, 1}, {"WepKeyID", -1, 6, 0},    {"WepKeyID", -1, 3, 3},
        {"WepKeyID", 0, 4, 0},       {"WepKeyID", 1, 4, 4},     {"WepKeyID", 1, 5, 0},
        {"KeyFormat", -1, 3, 1},     {"KeyFormat", -1, 0, 0},   {"KeyFormat", -1, -999, 1},
        {"Antenna", -1, -999, 1},    {"WepKeyID", -1, -999, 1},
    };
    int index = 0;
    for (const auto& row : rows) {
        // A section per row keeps an EncryMode or a choice stored by an earlier row from changing
        // the result of a later one.
        const std::string section = profiles::ProfileSection("Row" + std::to_string(index++));
        if (row.encryMode >= 0)
            profiles::WriteProfileInt(section, "EncryMode", row.encryMode);
        if (row.stored != -999)
            profiles::WriteProfileInt(section, row.name, row.stored);
        // A missing value reads as the reader's own default (1 here).
        EXPECT_EQ(profiles::ReadProfileChoice(section, row.name, 1), row.expected)
            << row.name << " " << row.stored << " EncryMode " << row.encryMode;
    }
    // Beacon is a plain number, not a pick from a list, so it has no items to count.
    EXPECT_EQ(profiles::ProfileChoiceCount(profiles::ProfileSection("x"), "Beacon"), 0);
    EXPECT_EQ(profiles::ReadProfileChoice(profiles::ProfileSection("x"), "KeyFormat"), 1)
        << "missing, without a reader's default: the new-profile default";
}

TEST_F(ProfileValuesTest, RenameCarriesEveryValueButTheMarkAndTheAccessPoint)
{
    int renamed = 0;
    for (const auto& row : profiles::ProfileValues()) {
        // A row that is both renamed and an addition matches neither branch, so a further row of
        // that kind leaves the count of 32 unchanged.
        if (row.renamed && !row.addition) {
            ++renamed;
        } else if (!row.renamed) {
            EXPECT_TRUE(std::string(row.name) == "valid" || std::string(row.name) == "BSSID") << row.name;
        }
    }
    EXPECT_EQ(renamed, 32);
    EXPECT_EQ(profiles::ProfileValueRow("ConRate").renameInt, 0);
}

// The WPA values are additions: a profile without them is renamed, seeded and read as it always was, and one
// with them keeps them through Rename and loses them, passphrase and all, with its section.
TEST_F(ProfileValuesTest, WpaValuesOnlyWhereTheyAreWritten)
{
    const std::string old = profiles::ProfileSection("Old");
    profiles::WriteProfileInt(old, "valid", 1);
    profiles::WriteProfileInt(old, "SecurityEnable", 1);
    profiles::WriteProfileString(old, "Key1", "1a2b3c4d5e");
    EXPECT_EQ(profiles::ReadProfileChoice(old, "WpaMode"), 0);
    EXPECT_EQ(profiles::ReadProfileText(old, "WpaPassphrase"), "");
    profiles::RenameProfileSection("Old", "Older");
    const std::string older = profiles::ProfileSection("Older");
    EXPECT_FALSE(profiles::HasProfileValue(older, "WpaMode")) << "Rename writes no value the profile lacked";
    EXPECT_FALSE(profiles::HasProfileValue(older, "WpaPassphrase"));
    EXPECT_EQ(profiles::GetProfileString(older, "Key1", ""), "1a2b3c4d5e");

    // Asking for the WPA names is not enough to get them: the seed skips both, so a new profile
    // looks the same as one made without them.
    const char* const names[] = {"SSID", "WpaMode", "WpaPassphrase"};
    profiles::SeedProfileValues(profiles::ProfileSection("Seeded"), names);
    EXPECT_FALSE(profiles::HasProfileValue(profiles::ProfileSection("Seeded"), "WpaMode"));
    EXPECT_FALSE(profiles::HasProfileValue(profiles::ProfileSection("Seeded"), "WpaPassphrase"));

    const std::string light = profiles::ProfileSection("Light");
    profiles::WriteProfileInt(light, "valid", 1);
    profiles::WriteWpaValues(light, 3, "keepers of the light");
    EXPECT_EQ(profiles::GetProfileInt(light, "WpaMode", -1), 3);
    profiles::RenameProfileSection("Light", "Lamp");
    const std::string lamp = profiles::ProfileSection("Lamp");
    EXPECT_EQ(profiles::GetProfileInt(lamp, "WpaMode", -1), 3);
    EXPECT_EQ(profiles::GetProfileString(lamp, "WpaPassphrase", ""), "keepers of the light");
    EXPECT_FALSE(profiles::HasProfileValue(light, "WpaPassphrase")) << "gone with the old name";
    EXPECT_EQ(profiles::ReadProfileChoice(lamp, "WpaMode"), 3);
    profiles::WriteProfileInt(lamp, "WpaMode", 9);
    EXPECT_EQ(profiles::ReadProfileChoice(lamp, "WpaMode"), 0) << "no such mode";

    // Mode 0 removes both values instead of storing a zero and an empty text.
    profiles::WriteWpaValues(lamp, 0, "");
    EXPECT_FALSE(profiles::HasProfileValue(lamp, "WpaMode"));
    EXPECT_FALSE(profiles::HasProfileValue(lamp, "WpaPassphrase"));
    // The values are written again because the call above removed them, and the check after the
    // delete would otherwise prove nothing.
    profiles::WriteWpaValues(lamp, 1, "keepers of the light");
    ASSERT_TRUE(profiles::RemoveProfileSection("Lamp"));
    EXPECT_FALSE(profiles::HasProfileValue(lamp, "WpaPassphrase")) << "Delete takes the passphrase";
}

} // namespace
