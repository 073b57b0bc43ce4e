// The adapter parameter key: what applying a profile writes, byte for byte, and what loading reads back.

#include "platform/device_enum.h"
#include "platform/os_version_code.h"
#include "platform/registry.h"
#include "profiles/automatic_apply.h"
#include "profiles/driver_parameters.h"
#include "profiles/profile_store.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using namespace profiles;
using platform::GetHive;
using platform::RegType;
using platform::RootKey;

// Applies profiles from the profile store and checks what reaches the adapter's parameter key, the
// AdapterSettings record and a later load. The fixture creates a present adapter whose Driver
// value is this text, which is also the tail of the parameter key's path. PlanActiveProfile works
// out the values, ApplyActiveProfile writes them to key and record, and LoadDriverParameters reads
// the key back. Values written to a profile stay there for the rest of a test, so a case that
// needs one to be absent uses another profile name or removes the section.
constexpr const char* kDriverKey = "{4D36E972-E325-11CE-BFC1-08002BE10318}\\0001";

// Keeps every stored byte, so comparing with "1" also proves that no ending zero was written.
std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

class DriverParametersTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;

    void SetUp() override
    {
        SetRegistryRoot("Orvex Wireless", "k9172ui");
        auto& hive = GetHive(RootKey::LocalMachine);
        const std::string device = std::string(platform::kEnumKey) + "\\USB\\VID_0000&PID_9172\\1";
        // The Control subkey makes the device count as present; without it an apply finds no
        // adapter and writes nothing.
        hive.createKey(device + "\\Control");
        const std::string description = "802.11b USB Wireless Lan Network Adapter";
        hive.setValue(device, "DeviceDesc", RegType::Sz, description.c_str(),
                      static_cast<uint32_t>(description.size() + 1));
        hive.setValue(device, "Driver", RegType::Sz, kDriverKey,
                      static_cast<uint32_t>(std::strlen(kDriverKey) + 1));
        // Both possible places of the key exist from the start, so a test can see which of them an
        // apply chose for the OS code.
        for (int os : {0, 2})
            hive.createKey(AdapterParameterBasePath(os) + kDriverKey);
        // TearDown must end this capture, as GoogleTest allows only one capture of standard output
        // at a time.
        testing::internal::CaptureStdout();
    }

    void TearDown() override
    {
        testing::internal::GetCapturedStdout();
        // The code outlives the fixture, so it is put back to 0 for the tests that follow the one
        // that sets it to 2.
        platform::SetOsVersionCode(0);
    }

    // A committed active profile with the given values (texts where the value is quoted).
    void profile(std::initializer_list<std::pair<const char*, int>> numbers,
                 std::initializer_list<std::pair<const char*, const char*>> texts = {},
                 const char* name = "Home")
    {
        WriteProfileString("Profile", "ActiveProfile", name);
        const std::string section = ProfileSection(name);
        WriteProfileInt(section, "valid", 1);
        // Only the values given are written. Those of an earlier call with the same name remain.
        for (const auto& [key, value] : numbers)
            WriteProfileInt(section, key, value);
        for (const auto& [key, value] : texts)
            WriteProfileString(section, key, value);
    }

    // Reads the hive directly and not through LoadDriverParameters, so writing and loading are
    // checked apart. Empty when the value does not exist.
    std::optional<platform::RegValue> stored(const char* name, int os = 0)
    {
        return GetHive(RootKey::LocalMachine).readValue(AdapterParameterBasePath(os) + kDriverKey, name);
    }
};

// A single digit left at the end becomes the high half of a byte: "ABC" gives 0xab and 0xc0. A
// character that is no digit counts as 0 and is not skipped, so "zz" is one zero byte.
TEST(HexTextTest, PairsOfDigitsMakeBytes)
{
    const struct
    {
        std::string text;
        KeyBytes bytes;
    } rows[] = {
        {"", {}},
        {"1a2b3c4d5e", {0x1a, 0x2b, 0x3c, 0x4d, 0x5e}},
        {"1A2B3C4D5E", {0x1a, 0x2b, 0x3c, 0x4d, 0x5e}},
        {"00ff", {0x00, 0xff}},
        {"ABC", {0xab, 0xc0}},
        {"zz", {0x00}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(HexTextToBytes(row.text), row.bytes) << row.text;
    const std::pair<char, int> digits[] = {{'0', 0}, {'9', 9},  {'a', 10}, {'F', 15},
                                           {'g', 0}, {'\0', 0}, {' ', 0}};
    for (const auto& [c, value] : digits)
        EXPECT_EQ(HexDigitValue(c), value) << int(c);
}

TEST_F(DriverParametersTest, NumbersAreDecimalTextWithoutTheirZero)
{
    // Some values change their name on the way: ChanSel is stored as Channel and Atim as
    // AtimWindow.
    profile({{"NetworkType", 1}, {"ChanSel", 11}, {"Beacon", 100}, {"FragThreshold", 2346}, {"Atim", -5}},
            {{"SSID", "Orchard"}});
    AdapterSettings record;
    ApplyActiveProfile(record);
    const auto networkType = stored("NetworkType");
    ASSERT_TRUE(networkType);
    EXPECT_EQ(networkType->type, RegType::Sz);
    EXPECT_EQ(Text(networkType->data), "1");
    EXPECT_EQ(Text(stored("Channel")->data), "11");
    // The key receives the signed text while the record holds 65536 - 5 = 65531, which is 0xfffb.
    EXPECT_EQ(Text(stored("AtimWindow")->data), "-5");
    EXPECT_EQ(Text(stored("SSID")->data), "Orchard");
    EXPECT_EQ(Text(stored("AntennaDvsity")->data), "1") << "Antenna's own default";
    EXPECT_EQ(record.SSID, "Orchard");
    EXPECT_EQ(record.Channel, 11);
    EXPECT_EQ(record.AtimWindow, 0xfffb) << "the record keeps the low 16 bits";
    EXPECT_EQ(record.FragThreshold, 2346);
}

// A rate index or network type that names no item goes as its new-profile default (automatic rate,
// Infrastructure), never as a number the driver has no meaning for.
TEST_F(DriverParametersTest, ConRateBecomesTheDriversRate)
{
    // Indexes 1 to 4 become 1, 2, 4 and 8, and index 0 becomes 15. The 15 in the last row is an
    // index that names no item, and gets 15 as the default, not because it was passed through.
    const std::pair<int, const char*> rows[] = {{0, "15"}, {1, "1"},   {2, "2"},  {3, "4"},
                                                {4, "8"},  {-1, "15"}, {5, "15"}, {15, "15"}};
    for (const auto& [rate, text] : rows) {
        profile({{"ConRate", rate}});
        AdapterSettings record;
        ApplyActiveProfile(record);
        EXPECT_EQ(Text(stored("TxRate")->data), text) << rate;
        EXPECT_EQ(record.TxRate, std::atoi(text)) << rate;
    }
    const std::pair<int, const char*> types[] = {{0, "0"}, {1, "1"}, {-1, "1"}, {2, "1"}};
    for (const auto& [type, text] : types) {
        profile({{"NetworkType", type}});
        AdapterSettings record;
        ApplyActiveProfile(record);
        EXPECT_EQ(Text(stored("NetworkType")->data), text) << type;
        EXPECT_EQ(record.NetworkType, std::atoi(text)) << type;
    }
    // Needs a name of its own, since "Home" still holds the ConRate and NetworkType written by the
    // loops above.
    profile({}, {}, "Fresh");
    AdapterSettings record;
    ApplyActiveProfile(record);
    EXPECT_EQ(Text(stored("TxRate")->data), "15") << "no ConRate at all";
    EXPECT_EQ(Text(stored("NetworkType")->data), "1") << "no NetworkType at all";
}

// Mended: every value that picks an item of a list goes as its new-profile default when it names no item,
// never as the number stored: the driver has no meaning for it (0xFFFF for the -1 a page once stored).
TEST_F(DriverParametersTest, ChoicesThatNameNoItemGoAsTheirNewProfileDefault)
{
    // WepKeyID 4 is an item only with EncryMode 1; with 0 the last item is 3, so 4 becomes 0. An
    // antenna number that names no item gives 0, unlike a profile with no Antenna at all, for
    // which the test above expects 1.
    const struct
    {
        const char* profileValue;
        int stored;
        int encryMode;
        const char* keyValue;
        const char* written;
    } rows[] = {
        {"Antenna", 5, 0, "AntennaDvsity", "0"},
        {"Antenna", -1, 0, "AntennaDvsity", "0"},
        {"Antenna", 1, 0, "AntennaDvsity", "1"},
        {"AuthAlgorithm", 4, 0, "AuthAlgorithm", "0"},
        {"AuthAlgorithm", -1, 0, "AuthAlgorithm", "0"},
        {"AuthAlgorithm", 1, 0, "AuthAlgorithm", "1"},
        {"WepKeyID", 6, 0, "WepKeyID", "0"},
        {"WepKeyID", 4, 0, "WepKeyID", "0"},
        {"WepKeyID", -1, 0, "WepKeyID", "0"},
        {"WepKeyID", 3, 0, "WepKeyID", "3"},
        {"WepKeyID", 4, 1, "WepKeyID", "4"},
        {"NetworkType", 7, 0, "NetworkType", "1"},
        {"ConRate", 9, 0, "TxRate", "15"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.profileValue) + " " + std::to_string(row.stored));
        // All rows write to the same profile, so values from earlier rows are still in it. This
        // does no harm because each row looks only at its own value and sets EncryMode anew.
        profile({{row.profileValue, row.stored}, {"EncryMode", row.encryMode}});
        AdapterSettings record;
        ApplyActiveProfile(record);
        EXPECT_EQ(Text(stored(row.keyValue)->data), row.written);
    }
    // The key format decides how key texts become bytes: 3 is no format, and reads as hexadecimal.
    profile({{"KeyFormat", 3}, {"SecurityEnable", 1}, {"WepKeyID", 0}, {"EncryMode", 0}},
            {{"Key1", "1a2b3c4d5e"}});
    AdapterSettings record;
    ApplyActiveProfile(record);
    // Read as hexadecimal the ten digits make five bytes; read as text they would make ten.
    EXPECT_EQ(record.Key1, (KeyBytes{0x1a, 0x2b, 0x3c, 0x4d, 0x5e}));
    EXPECT_EQ(record.WepKeyID, 0);
}

// What an apply would write is known before it writes, and whether the key already holds it.
TEST_F(DriverParametersTest, TheKeyHoldsAProfileOnceItIsApplied)
{
    profile({{"NetworkType", 1}, {"Beacon", 100}, {"SecurityEnable", 1}},
            {{"SSID", "Orchard"}, {"Key1", "abcde"}});
    AdapterSettings record;
    auto plan = PlanActiveProfile(record);
    ASSERT_TRUE(plan);
    EXPECT_FALSE(ParameterKeyHolds(*plan)) << "an empty key";
    EXPECT_FALSE(stored("SSID")) << "planning writes nothing";
    ApplyActiveProfile(record);
    EXPECT_EQ(record, plan->record);
    // The plan is made again because the apply has changed the record it starts from.
    EXPECT_TRUE(ParameterKeyHolds(*PlanActiveProfile(record)));

    // A changed profile, and a key changed behind the utility's back, no longer match.
    WriteProfileInt(ProfileSection("Home"), "Beacon", 200);
    EXPECT_FALSE(ParameterKeyHolds(*PlanActiveProfile(record)));
    // Put back so that the next mismatch can come only from the key itself.
    WriteProfileInt(ProfileSection("Home"), "Beacon", 100);
    ASSERT_TRUE(ParameterKeyHolds(*PlanActiveProfile(record)));
    // Same type and length as before with only the last byte changed, so the contents must be
    // compared and not just the size.
    GetHive(RootKey::LocalMachine)
        .setValue(AdapterParameterBasePath(0) + kDriverKey, "Key1", RegType::Binary, "abcdf", 5);
    EXPECT_FALSE(ParameterKeyHolds(*PlanActiveProfile(record)));

    // Without a committed profile nothing is planned; the record is compared with the key as loaded.
    WriteProfileInt(ProfileSection("Home"), "valid", 0);
    EXPECT_FALSE(PlanActiveProfile(record));
    AdapterSettings loaded;
    LoadDriverParameters(loaded);
    EXPECT_TRUE(ParameterKeyHoldsRecord(loaded));
    // Flips the lowest bit, which gives a different channel whatever number was loaded.
    loaded.Channel ^= 1;
    EXPECT_FALSE(ParameterKeyHoldsRecord(loaded));
}

// An apply nobody asked for leaves a link alone only while it is up on the settings' network and the key
// holds those settings.
TEST(AutomaticApplyTest, KeepsOnlyALinkUpWithTheSettings)
{
    // Settings of "ANY" or an empty name match whichever network is joined. Other names must agree
    // byte for byte, so a change of case or of one byte outside ASCII is another network, and an
    // unknown joined name does not match "Orchard".
    const struct
    {
        bool connected;
        std::optional<std::string> joined;
        std::string settings;
        bool keyHolds;
        bool kept;
    } rows[] = {
        {true, "Orchard", "Orchard", true, true},
        {true, "Orchard", "ANY", true, true},
        {true, "Orchard", "", true, true},
        {true, "Orchard", "Orchard", false, false},
        {true, "Orchard", "orchard", true, false},
        {true, "Caf\xe8", "Caf\xe9", true, false},
        {true, std::nullopt, "Orchard", true, false},
        {false, "Orchard", "Orchard", true, false},
        {false, std::nullopt, "ANY", true, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AutomaticApplyKeepsLink({row.connected, row.joined}, row.settings, row.keyHolds), row.kept)
            << row.connected << " " << row.joined.value_or("<none>") << " " << row.settings << " "
            << row.keyHolds;
    }
}

TEST_F(DriverParametersTest, KeysAndKeyInfoByFamilyFormatAndIndex)
{
    const struct
    {
        const char* what;
        int security, encryMode, keyFormat, keyId, key3Bit;
        const char* wepControl;
        // Lists all that may be there: the loop below also checks that each of the five key names
        // not listed is absent.
        std::vector<const char*> written; // key values present afterwards
        KeyBytes recordKey3;
        // Bit number WepKeyID is set, so index 2 gives 0x004 and index 4 gives 0x010. With Key3Bit
        // on, 0x400 is added for key 3, which makes 0x404.
        uint16_t keyInfo;
    } rows[] = {
        {"WEP on, hex key 3 in use",
         1,
         0,
         1,
         2,
         1,
         "1",
         {"Key1", "Key2", "Key3", "Key4"},
         {0x1a, 0x2b, 0x3c, 0x4d, 0x5e},
         0x404},
        {"WEP on, text key 3 in use",
         1,
         0,
         0,
         2,
         0,
         "1",
         {"Key1", "Key2", "Key3", "Key4"},
         {'1', 'a', '2', 'b', '3', 'c', '4', 'd', '5', 'e'},
         0x004},
        {"WEP2 only", 0, 1, 1, 4, 0, "2", {"Wep2key"}, {}, 0x010},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from an empty parameter key.
        const std::string key = AdapterParameterBasePath(0) + kDriverKey;
        // Needed because the rows check for absence as well: Key1 to Key4 left by a WEP row would
        // fail the WEP2 row.
        GetHive(RootKey::LocalMachine).deleteTree(key);
        GetHive(RootKey::LocalMachine).createKey(key);
        profile({{"SecurityEnable", row.security},
                 {"EncryMode", row.encryMode},
                 {"KeyFormat", row.keyFormat},
                 {"WepKeyID", row.keyId},
                 {"Key3Bit", row.key3Bit}},
                {{"Key1", "0102030405"}, {"Key3", "1a2b3c4d5e"}, {"Wep2Key", "00112233445566778899aabbcc"}});
        AdapterSettings record;
        ApplyActiveProfile(record);
        EXPECT_EQ(Text(stored("WepControl")->data), row.wepControl);
        for (const char* name : {"Key1", "Key2", "Key3", "Key4", "Wep2key"}) {
            const bool expected = std::find_if(row.written.begin(), row.written.end(), [&](const char* w) {
                                      return std::strcmp(w, name) == 0;
                                  }) != row.written.end();
            EXPECT_EQ(stored(name).has_value(), expected) << name;
        }
        if (row.encryMode == 0) {
            EXPECT_EQ(stored("Key3")->type, RegType::Binary);
            EXPECT_EQ(stored("Key3")->data, row.recordKey3);
            // With WEP on all four keys are written, and one the profile does not have is stored
            // as an empty value.
            EXPECT_TRUE(stored("Key2")->data.empty());
        } else {
            // 26 hexadecimal digits make 13 bytes.
            EXPECT_EQ(stored("Wep2key")->data.size(), 13u);
            EXPECT_EQ(record.Wep2key.size(), 13u);
        }
        EXPECT_EQ(record.Key3, row.recordKey3);
        // The profile has a Key1 too, but index 2 selects Key3, so Key1 must be dropped from the
        // record.
        EXPECT_TRUE(record.Key1.empty()) << "only the key in use stays in the record";
        EXPECT_EQ(record.KeyInfo, row.keyInfo);
        EXPECT_EQ(Text(stored("KeyInfo")->data), std::to_string(row.keyInfo));
    }
}

TEST_F(DriverParametersTest, AKeyOfTheOtherFamilyStaysInTheRecord)
{
    profile({{"SecurityEnable", 1}, {"WepKeyID", 2}, {"Key3Bit", 1}}, {{"Key3", "abcde"}});
    AdapterSettings record;
    // Put in by hand before the apply. The profile has no EncryMode, so the apply leaves this key
    // alone, yet its bit still counts: 0x404 and 0x10 make 0x414.
    record.Wep2key = {1, 2, 3};
    ApplyActiveProfile(record);
    EXPECT_EQ(record.KeyInfo, 0x404 | 0x10);
}

TEST_F(DriverParametersTest, NothingIsWrittenWithoutACommittedProfileOrAnAdapter)
{
    AdapterSettings record;
    // A mark that would be lost if an apply that ends early had already reset the record.
    record.SSID = "kept";
    profile({{"NetworkType", 1}});
    WriteProfileInt(ProfileSection("Home"), "valid", 0);
    ApplyActiveProfile(record);
    EXPECT_FALSE(stored("NetworkType"));
    EXPECT_EQ(record.SSID, "kept");

    // The profile is valid again, so in the second half only the missing adapter can be the reason
    // that nothing is written.
    WriteProfileInt(ProfileSection("Home"), "valid", 1);
    GetHive(RootKey::LocalMachine)
        .deleteTree(std::string(platform::kEnumKey) + "\\USB\\VID_0000&PID_9172\\1\\Control");
    ApplyActiveProfile(record);
    EXPECT_FALSE(stored("NetworkType"));
    EXPECT_EQ(record.SSID, "kept");
}

TEST_F(DriverParametersTest, WindowsNineXKeepsTheKeyUnderServices)
{
    // Stands for the OS version that GetOsVersionInfo would report. It is removed as soon as the
    // code is worked out, so that later tests in the process do not see it.
    setenv("K9172_OS_VERSION", "1.4.10", 1);
    platform::SetOsVersionCode(platform::GetOsVersionCode(platform::GetOsVersionInfo()));
    unsetenv("K9172_OS_VERSION");
    ASSERT_EQ(platform::OsVersionCode(), 2);
    EXPECT_EQ(AdapterParameterBasePath(2), "SYSTEM\\CurrentControlSet\\Services\\Class\\");
    EXPECT_EQ(AdapterParameterBasePath(6), "SYSTEM\\CurrentControlSet\\Control\\Class\\");
    profile({{"ChanSel", 3}});
    AdapterSettings record;
    ApplyActiveProfile(record);
    EXPECT_EQ(Text(stored("Channel", 2)->data), "3");
    // The key for code 0 exists as well, so its lack of a Channel shows that the apply went to the
    // other path alone.
    EXPECT_FALSE(stored("Channel", 0));
    AdapterSettings loaded;
    LoadDriverParameters(loaded);
    EXPECT_EQ(loaded.Channel, 3);
}

TEST_F(DriverParametersTest, LoadingFallsBackValueByValue)
{
    auto& hive = GetHive(RootKey::LocalMachine);
    const std::string key = AdapterParameterBasePath(0) + kDriverKey;
    // Four bytes with no ending zero. The leading space is skipped and reading stops at the x,
    // which leaves -5, or 0xfffb in 16 bits.
    hive.setValue(key, "Channel", RegType::Sz, " -5x", 4);
    // Text without a number reads as 0 and does not bring in the default; that is for values that
    // are missing or fail to read.
    hive.setValue(key, "TxRate", RegType::Sz, "abc", 3);
    hive.setValue(key, "Key1", RegType::Binary, "\x1a\0\x2b", 3);
    const std::string huge(600, 'A');
    // 600 bytes are over the limit of 512, so the name falls back to "ANY" as if it could not be
    // read, and is not cut short.
    hive.setValue(key, "SSID", RegType::Sz, huge.data(), static_cast<uint32_t>(huge.size()));
    AdapterSettings record;
    LoadDriverParameters(record);
    EXPECT_EQ(record.SSID, "ANY") << "a value past 512 bytes reads as failed";
    EXPECT_EQ(record.Channel, 0xfffb);
    EXPECT_EQ(record.TxRate, 0);
    EXPECT_EQ(record.Key1, KeyBytes{0x1a}) << "key bytes end at the first zero byte";
    // This and the values below were never set, so they show the defaults used one by one while
    // the values that are there are kept.
    EXPECT_EQ(record.NetworkType, 1);
    EXPECT_EQ(record.BeaconInterval, 100);
    EXPECT_EQ(record.FragThreshold, 2432);
    EXPECT_EQ(record.PSLevel, 5);
    EXPECT_EQ(record.Power, 5);
    EXPECT_EQ(record.RtsRetry, 4);
}

// WPA goes to the key and the record only where the profile has encryption on and a mode that exists; it
// never takes the WEP2 path, and a profile without it writes the key it always wrote.
TEST_F(DriverParametersTest, WpaModeAndPassphraseByProfile)
{
    const struct
    {
        const char* what;
        int security, encryMode;
        std::optional<int> wpaMode;
        uint16_t recordMode;
        // Without WPA, SecurityEnable contributes 1 and EncryMode 2, so both together give "3".
        // With WPA in use it is "0" whatever EncryMode says.
        const char* wepControl;
    } rows[] = {
        {"WPA2", 1, 0, 1, 1, "0"},
        {"WPA3 with EncryMode on: no WEP2", 1, 1, 2, 2, "0"},
        {"WPA2/WPA3", 1, 0, 3, 3, "0"},
        {"encryption off", 0, 0, 1, 0, "0"},
        {"a number that names no mode: WEP", 1, 0, 7, 0, "1"},
        {"a negative one", 1, 0, -1, 0, "1"},
        {"no WPA value: WEP", 1, 0, std::nullopt, 0, "1"},
        {"no WPA value: WEP2", 1, 1, std::nullopt, 0, "3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string key = AdapterParameterBasePath(0) + kDriverKey;
        GetHive(RootKey::LocalMachine).deleteTree(key);
        GetHive(RootKey::LocalMachine).createKey(key);
        // profile() would leave the WpaMode of the row before in place, and the rows without a WPA
        // value would then be tested with one.
        RemoveProfileSection("Home");
        profile({{"SecurityEnable", row.security},
                 {"EncryMode", row.encryMode},
                 {"WepKeyID", 0},
                 {"KeyFormat", 1}},
                {{"Key1", "0102030405"}, {"WpaPassphrase", "keepers of the light"}});
        if (row.wpaMode)
            WriteProfileInt(ProfileSection("Home"), "WpaMode", *row.wpaMode);
        AdapterSettings record;
        ApplyActiveProfile(record);
        EXPECT_EQ(record.WpaMode, row.recordMode);
        EXPECT_EQ(Text(stored("WepControl")->data), row.wepControl);
        EXPECT_EQ(record.WepControl & 2, row.wepControl[0] == '3' ? 2 : 0);
        // True for a WPA mode or any WepControl other than 0, so among these rows only the one
        // with encryption off joins without a key.
        EXPECT_EQ(JoinsWithKey(record), row.recordMode != 0 || row.wepControl[0] != '0');
        if (row.recordMode != 0) {
            EXPECT_EQ(Text(stored("WpaMode")->data), std::to_string(row.recordMode));
            EXPECT_EQ(stored("WpaPassphrase")->type, RegType::Binary);
            EXPECT_EQ(Text(stored("WpaPassphrase")->data), "keepers of the light");
            EXPECT_EQ(Text(record.WpaPassphrase), "keepers of the light");
            EXPECT_FALSE(stored("Wep2key")) << "never the WEP2 path";
            EXPECT_EQ(record.Key1, (KeyBytes{1, 2, 3, 4, 5})) << "the WEP keys stay as they were";
        } else {
            EXPECT_FALSE(stored("WpaMode"));
            EXPECT_FALSE(stored("WpaPassphrase"));
            EXPECT_TRUE(record.WpaPassphrase.empty());
        }
        // Starts from a fresh record, so what it holds comes from the key or the defaults. It must
        // agree with the applied record in the rows without WPA too, where the key has no WPA
        // values to read.
        AdapterSettings loaded;
        LoadDriverParameters(loaded);
        EXPECT_EQ(loaded.WpaMode, record.WpaMode);
        EXPECT_EQ(loaded.WpaPassphrase, record.WpaPassphrase);
        EXPECT_EQ(loaded.WepControl, record.WepControl);
    }
}

// A WEP profile applied after a WPA one leaves no WPA value in the key or the record.
TEST_F(DriverParametersTest, AProfileWithoutWpaAfterOneWithIt)
{
    profile({{"SecurityEnable", 1}, {"WpaMode", 1}}, {{"WpaPassphrase", "keepers of the light"}}, "Light");
    AdapterSettings record;
    ApplyActiveProfile(record);
    ASSERT_TRUE(stored("WpaPassphrase"));
    // A second profile that never had a WpaMode, applied to the same record: the apply has to
    // delete the two values from the key and clear them in the record, since merely not writing
    // them would leave the old passphrase in both.
    profile({{"SecurityEnable", 1}, {"KeyFormat", 1}}, {{"Key1", "1a2b3c4d5e"}}, "Mill");
    ApplyActiveProfile(record);
    EXPECT_FALSE(stored("WpaMode"));
    EXPECT_FALSE(stored("WpaPassphrase"));
    EXPECT_EQ(record.WpaMode, 0);
    EXPECT_TRUE(record.WpaPassphrase.empty());
    EXPECT_EQ(record.WepControl, 1);
    // Set by hand to show that loading replaces the mode with 0 when the key has none, and does
    // not keep what the record held.
    record.WpaMode = 2;
    LoadDriverParameters(record);
    EXPECT_EQ(record.WpaMode, 0) << "the key holds none";
}

} // namespace
