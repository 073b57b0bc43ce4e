// The profile store: sections as keys, typed values, defaults on every failed read, deletion by no text.

#include "platform/registry.h"
#include "profiles/profile_store.h"
#include "profiles/profile_values.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace profiles;
using platform::GetHive;
using platform::RegType;
using platform::RootKey;

class ProfileStoreTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;

    void SetUp() override { SetRegistryRoot("Orvex Wireless", "k9172ui"); }

    std::optional<platform::RegValue> stored(const std::string& section, const std::string& name)
    {
        return GetHive(RootKey::CurrentUser).readValue(StoreKey() + "\\" + section, name);
    }
};

TEST_F(ProfileStoreTest, FirstRunReadsAsEmpty)
{
    EXPECT_EQ(GetProfileInt("Profile", "Entries", 0), 0);
    EXPECT_EQ(GetProfileString("Profile", "CurrentProfile", ""), "");
    EXPECT_EQ(GetProfileString("Profile", "ActiveProfile", ""), "");
    EXPECT_EQ(GetProfileInt(ProfileSection("Home"), "valid", 0), 0);
    EXPECT_EQ(GetProfileString(ProfileSection("Home"), "SSID", "ANY"), "ANY");
    EXPECT_TRUE(GetHive(RootKey::CurrentUser).keyExists(StoreKey() + "\\Profile\\Home"))
        << "opening a section creates its key";
}

TEST_F(ProfileStoreTest, ValuesAreStoredAsTheRegistryHoldsThem)
{
    ASSERT_TRUE(WriteProfileInt("Profile", "Entries", 2));
    ASSERT_TRUE(WriteProfileString("Profile", "Profile#0", "Home"));
    ASSERT_TRUE(WriteProfileInt(ProfileSection("Home"), "Atim", -1));
    EXPECT_EQ(stored("Profile", "Entries")->type, RegType::Dword);
    EXPECT_EQ(stored("Profile", "Entries")->data, (std::vector<uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(stored("Profile", "Profile#0")->type, RegType::Sz);
    EXPECT_EQ(stored("Profile", "Profile#0")->data, (std::vector<uint8_t>{'H', 'o', 'm', 'e', 0}))
        << "the byte count includes the terminating zero";
    EXPECT_EQ(GetProfileInt(ProfileSection("Home"), "Atim", 0), -1);
    EXPECT_EQ(GetHive(RootKey::CurrentUser).storedKeyPath("software\\orvex wireless\\K9172UI\\profile\\home"),
              "software\\Orvex Wireless\\k9172ui\\Profile\\Home");
}

TEST_F(ProfileStoreTest, ReadsOfTheWrongKindGiveTheDefault)
{
    WriteProfileString("Profile", "Entries", "3");
    WriteProfileInt("Profile", "ActiveProfile", 7);
    EXPECT_EQ(GetProfileInt("Profile", "Entries", 0), 0);
    EXPECT_EQ(GetProfileString("Profile", "ActiveProfile", "none"), "none");
    auto& hive = GetHive(RootKey::CurrentUser);
    hive.setValue(StoreKey() + "\\Profile", "Short", RegType::Dword, "\x01", 1);
    EXPECT_EQ(GetProfileInt("Profile", "Short", 42), 42);
}

TEST_F(ProfileStoreTest, NoTextDeletesAndNamesMatchWithoutRegardToCase)
{
    WriteProfileString(ProfileSection("Home"), "BSSID", "000A1B2C3D4E");
    EXPECT_TRUE(WriteProfileString(ProfileSection("home"), "bssid", nullptr));
    EXPECT_EQ(GetProfileString(ProfileSection("Home"), "BSSID", ""), "");
    EXPECT_FALSE(stored("Profile\\Home", "BSSID"));

    WriteProfileInt(ProfileSection("Office"), "valid", 1);
    EXPECT_EQ(GetProfileInt(ProfileSection("OFFICE"), "VALID", 0), 1);
}

// A profile's keys, each text distinct so that any one of them is found among the hive's bytes.
constexpr const char* kKeyValues[][2] = {
    {"Key1", "5ec1a7e001"},
    {"Key2", "5ec1a7e002"},
    {"Key3", "5ec1a7e003"},
    {"Key4", "5ec1a7e004"},
    {"Wep2Key", "5ec1a7e0c0ffee5ec1a7e0c0ffee5ec1"},
};

// A committed WEP profile, as the profile sheet leaves it.
void StoreWepProfile(const std::string& name, const char* keyPrefix)
{
    const std::string section = ProfileSection(name);
    const StoreChange change;
    WriteProfileString(section, "SSID", "Millhouse");
    WriteProfileInt(section, "SecurityEnable", 1);
    WriteProfileInt(section, "KeyFormat", 1);
    WriteProfileInt(section, "Key1Bit", 1);
    WriteProfileInt(section, "AreaSel", 2);
    WriteProfileInt(section, "PowerLevel", 3);
    for (const auto& [value, text] : kKeyValues)
        WriteProfileString(section, value, (keyPrefix + std::string(text)).c_str());
    WriteProfileInt(section, "valid", 1);
}

struct RemovalCase
{
    const char* name;
    std::function<void()> act;

    friend void PrintTo(const RemovalCase& row, std::ostream* out) { *out << row.name; }
};

class ProfileRemovalTest : public ProfileStoreTest, public ::testing::WithParamInterface<RemovalCase>
{
protected:
    // The hive as it lies on disk: the database, its write-ahead log and the log's index.
    std::string diskBytes() const
    {
        std::string bytes;
        for (const char* suffix : {"", "-wal", "-shm"})
            bytes += testing_support::ReadFile(runtime.userHive() + suffix);
        return bytes;
    }

    bool sectionExists(const std::string& name)
    {
        return GetHive(RootKey::CurrentUser).keyExists(StoreKey() + "\\" + ProfileSection(name));
    }
};

TEST_P(ProfileRemovalTest, NoKeyOfTheProfileIsLeftInTheHiveFile)
{
    StoreWepProfile("Mill", "");
    StoreWepProfile("Office", "0ff1ce");
    ASSERT_NE(diskBytes().find(kKeyValues[4][1]), std::string::npos) << "the keys are on disk to begin with";

    GetParam().act();

    EXPECT_FALSE(sectionExists("Mill"));
    const std::string disk = diskBytes();
    for (const auto& [value, text] : kKeyValues) {
        // Each key's text with its neighbours: the other profile's keys carry a prefix.
        for (size_t at = disk.find(text); at != std::string::npos; at = disk.find(text, at + 1))
            EXPECT_EQ(disk.compare(at >= 6 ? at - 6 : 0, 6, "0ff1ce"), 0) << value << " is left on disk";
    }
    EXPECT_EQ(GetProfileString(ProfileSection("Office"), "Key1", ""),
              std::string("0ff1ce") + kKeyValues[0][1])
        << "the other profile keeps its keys";
    // A missing section reads as a profile never committed, with every read default.
    EXPECT_EQ(GetProfileInt(ProfileSection("Mill"), "valid", 0), 0);
    EXPECT_EQ(ReadProfileText(ProfileSection("Mill"), "Key1"), "");
    EXPECT_EQ(ReadProfileInt(ProfileSection("Mill"), "AreaSel"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    DeleteAndRename, ProfileRemovalTest,
    ::testing::Values(RemovalCase{"Deleted", [] { EXPECT_TRUE(RemoveProfileSection("Mill")); }},
                      RemovalCase{"RenamedThenDeleted",
                                  [] {
                                      RenameProfileSection("Mill", "Mill House");
                                      EXPECT_TRUE(RemoveProfileSection("Mill House"));
                                  }},
                      // The renamed profile gets new keys: the old ones are nowhere.
                      RemovalCase{"RenamedThenGivenNewKeys",
                                  [] {
                                      RenameProfileSection("Mill", "Mill House");
                                      const StoreChange change;
                                      for (const auto& [value, text] : kKeyValues)
                                          WriteProfileString(ProfileSection("Mill House"), value, "0ff1ce");
                                  }}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.name); });

TEST_F(ProfileStoreTest, RenameCarriesTheValuesAndRemovesTheOldSection)
{
    StoreWepProfile("Mill", "");
    RenameProfileSection("Mill", "Mill House");
    const std::string renamed = ProfileSection("Mill House");
    EXPECT_FALSE(GetHive(RootKey::CurrentUser).keyExists(StoreKey() + "\\Profile\\Mill"));
    EXPECT_EQ(GetProfileInt(renamed, "valid", 0), 1);
    EXPECT_EQ(GetProfileString(renamed, "Wep2Key", ""), kKeyValues[4][1]);
    EXPECT_EQ(GetProfileInt(renamed, "AreaSel", 0), 2);
    EXPECT_EQ(GetProfileInt(renamed, "PowerLevel", 0), 3);

    // Another case of the same name is the same section: it stays, committed, with its keys.
    RenameProfileSection("Mill House", "MILL HOUSE");
    EXPECT_EQ(GetProfileInt(renamed, "valid", 0), 1);
    EXPECT_EQ(GetProfileString(renamed, "Key1", ""), kKeyValues[0][1]);
}

TEST_F(ProfileStoreTest, RemovalTouchesOnlyTheProfilesOwnSection)
{
    StoreWepProfile("Mill", "");
    // Names the dialog refuses, but an imported store may hold: a section below another; and names with an
    // empty part, which name no section at all, the list's own least of all.
    StoreWepProfile("Mill\\Annex", "0ff1ce");
    WriteProfileInt("Profile", "Entries", 2);
    for (const char* name : {"", "\\", "\\\\"})
        RemoveProfileSection(name);
    EXPECT_EQ(GetProfileInt("Profile", "Entries", 0), 2);

    EXPECT_TRUE(RemoveProfileSection("mill"));
    EXPECT_TRUE(GetHive(RootKey::CurrentUser).values(StoreKey() + "\\Profile\\Mill").empty());
    EXPECT_EQ(GetProfileString(ProfileSection("Mill\\Annex"), "Key1", ""),
              std::string("0ff1ce") + kKeyValues[0][1]);
    EXPECT_TRUE(RemoveProfileSection("Never Made")) << "nothing to remove is no failure";
}

// A name that ends or starts with a backslash, or the empty name, is no other profile's section: it reads as
// missing, takes no write, and leaves the store's own values alone.
TEST_F(ProfileStoreTest, ASectionWithAnEmptyNameIsNoOtherSection)
{
    ASSERT_TRUE(WriteProfileInt(ProfileSection("Home"), "valid", 1));
    for (const char* name : {"Home\\", "\\Home", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetProfileInt(ProfileSection(name), "valid", 0), 0);
        EXPECT_FALSE(WriteProfileInt(ProfileSection(name), "valid", 0));
        EXPECT_FALSE(WriteProfileString(ProfileSection(name), "SSID", "ANY"));
    }
    EXPECT_EQ(GetProfileInt(ProfileSection("Home"), "valid", 0), 1);
    EXPECT_FALSE(stored("Profile", "SSID")) << "the empty name's values never land in the list's own key";
}

} // namespace
