#pragma once
// The devices present on the machine as the device manager lists them, read from the machine hive's
// SYSTEM\CurrentControlSet\Enum\<enumerator>\<device>\<instance>. An instance is present while it has a
// "Control" subkey, which its driver creates when the device arrives and removes when it leaves.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

constexpr const char* kEnumKey = "SYSTEM\\CurrentControlSet\\Enum";

enum DeviceProperty : uint32_t {
    kPropertyDeviceDesc = 0,
    kPropertyDriver = 9,
};

enum class PropertyError {
    None,
    InsufficientBuffer,
    InvalidData,
    Failed,
};

struct DeviceInfoSet
{
    std::vector<std::string> instanceKeys;
};

// The present devices in enumeration order.
DeviceInfoSet GetPresentDevices();
bool EnumDeviceInfo(const DeviceInfoSet& set, uint32_t index, std::string* instanceKey);
// Fills the buffer with the property's bytes (texts end in a zero byte). A buffer too small, or none, answers
// InsufficientBuffer with the size needed; a device without the property answers InvalidData.
bool GetDeviceRegistryProperty(const std::string& instanceKey, uint32_t property, uint8_t* buffer,
                               uint32_t size, uint32_t* required, PropertyError* error);

} // namespace platform
