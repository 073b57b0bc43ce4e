// Finding the adapter among the devices, and the Zero Configuration check.

#include "driver/adapter_discovery.h"
#include "platform/device_enum.h"
#include "platform/os_version_code.h"
#include "platform/registry.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace driver;
using platform::GetHive;
using platform::RegType;
using platform::RootKey;

// Start of the driver keys; the tests append endings such as \\0001 and \\0002 to tell which
// device was matched.
constexpr const char* kClass = "{4D36E972-E325-11CE-BFC1-08002BE10318}";

// Each test writes its devices into the machine hive of its own temporary runtime, then lets the
// driver code search them. The OS version code is process-wide, so TearDown puts it back to 0 for
// the next test.
class AdapterDiscoveryTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;

    void TearDown() override { platform::SetOsVersionCode(0); }

    // With netCfg, the device can be followed to its flags: its Driver value names the class key,
    // whose NetCfgInstanceId names the interface key that setFlags writes. Without it no class key
    // is made.
    void addDevice(const std::string& instance, const std::string& description, const std::string& driver,
                   const char* netCfg = nullptr)
    {
        auto& hive = GetHive(RootKey::LocalMachine);
        const std::string key = std::string(platform::kEnumKey) + "\\" + instance;
        hive.createKey(key + "\\Control");
        // The stored size counts the terminating null, hence the extra one here and for the other
        // texts.
        hive.setValue(key, "DeviceDesc", RegType::Sz, description.c_str(),
                      static_cast<uint32_t>(description.size() + 1));
        hive.setValue(key, "Driver", RegType::Sz, driver.c_str(), static_cast<uint32_t>(driver.size() + 1));
        if (netCfg) {
            const std::string classKey = std::string("SYSTEM\\CurrentControlSet\\Control\\Class\\") + driver;
            hive.createKey(classKey);
            hive.setValue(classKey, "NetCfgInstanceId", RegType::Sz, netCfg,
                          static_cast<uint32_t>(std::strlen(netCfg) + 1));
        }
    }

    void setFlags(const char* netCfg, uint32_t flags)
    {
        auto& hive = GetHive(RootKey::LocalMachine);
        const std::string key = std::string("SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\") + netCfg;
        hive.createKey(key);
        hive.setValue(key, "ControlFlags", RegType::Dword, &flags, 4);
    }

    std::string find(int* result)
    {
        // The buffer is filled with 'x' so that leftover zeros cannot pass for a terminated key.
        // It is read only when FindAdapter reports success.
        char key[kDriverKeySize];
        std::memset(key, 'x', sizeof key);
        *result = FindAdapter(key);
        return *result ? std::string(key) : std::string();
    }
};

// The lower-case row is itself forty characters long, so it is refused for its case and not for
// its length. The row with a suffix shows that text after the compared part does not matter, while
// the shorter row shows that a matching beginning alone is not enough.
TEST_F(AdapterDiscoveryTest, MatchesTheFirstFortyBytesOfTheDescription)
{
    const struct
    {
        const char* what;
        std::string description;
        bool found;
    } rows[] = {
        {"exact", kAdapterDescription, true},
        {"longer, same beginning", std::string(kAdapterDescription) + " #2", true},
        {"lower-case usb", "802.11b usb Wireless Lan Network Adapter", false},
        {"shorter", "802.11b USB Wireless Lan", false},
        {"another device", "PCI Ethernet Controller", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new runtime for each row moves the hives to an empty folder; otherwise the device of
        // an earlier row would still be there to match.
        testing_support::TempRuntime fresh;
        addDevice("USB\\VID_0000&PID_9172\\1", row.description, std::string(kClass) + "\\0003");
        int result = 0;
        testing::internal::CaptureStdout();
        const std::string key = find(&result);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, row.found ? 1 : 0);
        // The comparison is printed for refused devices too, while the found line must appear only
        // on a match.
        EXPECT_NE(out.find("Compare device ID: [" + row.description + "]\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("Found! [") != std::string::npos, row.found);
        if (row.found) {
            EXPECT_EQ(key, std::string(kClass) + "\\0003");
        }
    }
}

// Both the order of insertion and the order of names put the device ending in 0001 first. The
// result must be the same under each OS code, and the second key must not even be printed.
TEST_F(AdapterDiscoveryTest, FirstOfTwoAdaptersWinsWhateverTheBuffer)
{
    addDevice("PCI\\VEN_9172\\A", kAdapterDescription, std::string(kClass) + "\\0001");
    addDevice("USB\\VID_0000&PID_9172\\B", kAdapterDescription, std::string(kClass) + "\\0002");
    for (int os : {0, 2, 6}) {
        platform::SetOsVersionCode(os);
        int result = 0;
        testing::internal::CaptureStdout();
        EXPECT_EQ(find(&result), std::string(kClass) + "\\0001") << "os " << os;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("0002"), std::string::npos) << "enumeration stops at the first match";
    }
}

TEST_F(AdapterDiscoveryTest, DriverKeyThatDoesNotFitIsNoAdapter)
{
    // With its terminator this key needs 121 bytes. The search must then report no adapter rather
    // than hand back a shortened key.
    addDevice("USB\\VID_0000&PID_9172\\1", kAdapterDescription, std::string(120, 'k'));
    int result = 0;
    testing::internal::CaptureStdout();
    find(&result);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
}

// A missing adapter or a missing ControlFlags value counts as managed, but a stored zero does not,
// so absent and zero must be kept apart. In the rows the bit 0x8000 decides: 0xC000 and 0x8000
// give 1, while 0x4000 and 0 give 0.
TEST_F(AdapterDiscoveryTest, ZeroConfigManagesUnlessFlagsSayOtherwise)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZeroConfigManages(), 1) << "no adapter";
    const char* netCfg = "{11111111-2222-3333-4444-555555555555}";
    addDevice("USB\\VID_0000&PID_9172\\1", kAdapterDescription, std::string(kClass) + "\\0001", netCfg);
    EXPECT_EQ(ZeroConfigManages(), 1) << "no ControlFlags";
    const struct
    {
        uint32_t flags;
        int managed;
    } rows[] = {{0x0000C000, 1}, {0x00004000, 0}, {0x00008000, 1}, {0, 0}};
    for (const auto& row : rows) {
        // Each pass overwrites the same value, so one device serves all rows.
        setFlags(netCfg, row.flags);
        EXPECT_EQ(ZeroConfigManages(), row.managed) << std::hex << row.flags;
    }
    testing::internal::GetCapturedStdout();
}

} // namespace
