// Device enumeration from the machine hive: presence, order and the property buffer rules.

#include "platform/device_enum.h"
#include "platform/registry.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace platform;

// Builds device keys in the machine hive and reads them back through the enumeration and the
// property call. addDevice leaves out a value given as null and marks a device present by creating
// its Control subkey. One test checks which devices are listed and in what order, the other how a
// caller learns the size it needs and what a missing value gives.
class DeviceEnumTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;

    void addDevice(const std::string& instance, const char* description, const char* driver, bool present)
    {
        Hive& hive = GetHive(RootKey::LocalMachine);
        const std::string key = std::string(kEnumKey) + "\\" + instance;
        ASSERT_EQ(hive.createKey(key), RegResult::Ok);
        // The sizes count the ending zero, which the property test relies on when it expects 41
        // and 44 bytes.
        if (description)
            hive.setValue(key, "DeviceDesc", RegType::Sz, description,
                          static_cast<uint32_t>(std::strlen(description) + 1));
        if (driver)
            hive.setValue(key, "Driver", RegType::Sz, driver, static_cast<uint32_t>(std::strlen(driver) + 1));
        if (present) {
            // A failed ASSERT returns from addDevice only; the calling test goes on with the
            // failure recorded.
            ASSERT_EQ(hive.createKey(key + "\\Control"), RegResult::Ok);
        }
    }
};

// Adapter B is added before the card but expected after it, so the order is that of the keys and
// not of their creation. Adapter A has no Control subkey and is left out.
TEST_F(DeviceEnumTest, ListsOnlyPresentDevicesInOrder)
{
    addDevice("USB\\VID_0000&PID_9172\\B", "Adapter B", "{c}\\0002", true);
    addDevice("PCI\\VEN_1\\A", "Card", "{c}\\0001", true);
    addDevice("USB\\VID_0000&PID_9172\\A", "Adapter A", "{c}\\0003", false);

    const DeviceInfoSet set = GetPresentDevices();
    std::vector<std::string> keys;
    std::string key;
    for (uint32_t i = 0; EnumDeviceInfo(set, i, &key); ++i)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{std::string(kEnumKey) + "\\PCI\\VEN_1\\A",
                                              std::string(kEnumKey) + "\\USB\\VID_0000&PID_9172\\B"}));
}

TEST_F(DeviceEnumTest, PropertyBufferRules)
{
    addDevice("USB\\DEV\\1", "802.11b USB Wireless Lan Network Adapter",
              "{4D36E972-E325-11CE-BFC1-08002BE10318}\\0001", true);
    addDevice("USB\\DEV\\2", nullptr, nullptr, true);
    const std::string adapter = std::string(kEnumKey) + "\\USB\\DEV\\1";

    uint8_t small[8] = {};
    uint32_t required = 0;
    PropertyError error = PropertyError::None;
    EXPECT_FALSE(
        GetDeviceRegistryProperty(adapter, kPropertyDeviceDesc, small, sizeof small, &required, &error));
    EXPECT_EQ(error, PropertyError::InsufficientBuffer);
    // The description has 40 characters, and its ending zero makes 41.
    EXPECT_EQ(required, 41u);
    // No buffer with size 0 is a valid way to ask for the size, and is answered like a buffer that
    // is too small.
    EXPECT_FALSE(GetDeviceRegistryProperty(adapter, kPropertyDeviceDesc, nullptr, 0, &required, &error));
    EXPECT_EQ(error, PropertyError::InsufficientBuffer);

    // Exactly the size reported must be enough, with no byte to spare.
    std::vector<uint8_t> buffer(required);
    ASSERT_TRUE(
        GetDeviceRegistryProperty(adapter, kPropertyDeviceDesc, buffer.data(), required, &required, &error));
    EXPECT_STREQ(reinterpret_cast<char*>(buffer.data()), "802.11b USB Wireless Lan Network Adapter");

    uint8_t driver[100] = {};
    ASSERT_TRUE(
        GetDeviceRegistryProperty(adapter, kPropertyDriver, driver, sizeof driver, &required, &error));
    EXPECT_STREQ(reinterpret_cast<char*>(driver), "{4D36E972-E325-11CE-BFC1-08002BE10318}\\0001");
    // 38 characters for the braced id, 5 for the backslash and number, and the ending zero.
    EXPECT_EQ(required, 44u);

    const std::string bare = std::string(kEnumKey) + "\\USB\\DEV\\2";
    EXPECT_FALSE(
        GetDeviceRegistryProperty(bare, kPropertyDeviceDesc, driver, sizeof driver, &required, &error));
    // A value that is not there has an error of its own, so a caller does not try again with a
    // larger buffer.
    EXPECT_EQ(error, PropertyError::InvalidData);
}

} // namespace
