// The profile store: sections as keys, typed values, defaults on every failed read, deletion by no text.

#include "platform/registry.h"
#include "profiles/profile_store.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>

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
