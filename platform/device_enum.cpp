/*
 * Walks the three levels below kEnumKey and collects the full key paths of the present instances.
 * EnumDeviceInfo hands them out by index, and GetDeviceRegistryProperty takes such a path and
 * reads one of its texts from the hive. The set is not updated afterwards: a device that leaves
 * stays in it until GetPresentDevices runs again.
 */
#include "platform/device_enum.h"

#include "platform/registry.h"

#include <algorithm>

namespace platform {

DeviceInfoSet GetPresentDevices()
{
    DeviceInfoSet set;
    Hive& hive = GetHive(RootKey::LocalMachine);
    const std::string root = kEnumKey;
    for (const auto& enumerator : hive.subkeys(root)) {
        for (const auto& device : hive.subkeys(root + '\\' + enumerator)) {
            const std::string deviceKey = root + '\\' + enumerator + '\\' + device;
            for (const auto& instance : hive.subkeys(deviceKey)) {
                const std::string instanceKey = deviceKey + '\\' + instance;
                if (hive.keyExists(instanceKey + "\\Control"))
                    set.instanceKeys.push_back(instanceKey);
            }
        }
    }
    return set;
}

bool EnumDeviceInfo(const DeviceInfoSet& set, uint32_t index, std::string* instanceKey)
{
    // Callers can count up from 0 until this answers false.
    if (index >= set.instanceKeys.size())
        return false;
    *instanceKey = set.instanceKeys[index];
    return true;
}

// error must point somewhere, as it is written on success too; required may be null.
bool GetDeviceRegistryProperty(const std::string& instanceKey, uint32_t property, uint8_t* buffer,
                               uint32_t size, uint32_t* required, PropertyError* error)
{
    const char* name = property == kPropertyDeviceDesc ? "DeviceDesc"
                       : property == kPropertyDriver   ? "Driver"
                                                       : nullptr;
    auto fail = [&](PropertyError why) {
        *error = why;
        return false;
    };
    if (!name)
        return fail(PropertyError::InvalidData);
    auto value = GetHive(RootKey::LocalMachine).readValue(instanceKey, name);
    if (!value || value->type != RegType::Sz)
        return fail(PropertyError::InvalidData);
    std::vector<uint8_t> bytes = value->data;
    // The ending zero is added before measuring: "abc" stored without one needs 4 bytes, an empty
    // value 1.
    if (bytes.empty() || bytes.back() != 0)
        bytes.push_back(0);
    const auto needed = static_cast<uint32_t>(bytes.size());
    // Set before the buffer is checked, so that a first call without a buffer learns the size.
    if (required)
        *required = needed;
    if (!buffer || size < needed)
        return fail(PropertyError::InsufficientBuffer);
    std::copy(bytes.begin(), bytes.end(), buffer);
    *error = PropertyError::None;
    return true;
}

} // namespace platform
