#pragma once
// What the adapter's driver keeps in the machine hive: its device entry under Enum, its class key (the
// adapter parameter key) with its NetCfgInstanceId, the Zero Configuration flags where given, and whether the
// device is present.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace driverside {

constexpr const char* kDeviceDescription = "802.11b USB Wireless Lan Network Adapter";
constexpr const char* kNetClassGuid = "{4D36E972-E325-11CE-BFC1-08002BE10318}";
constexpr const char* kDeviceKey = "SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_0000&PID_9172";
constexpr const char* kClassRoot = "SYSTEM\\CurrentControlSet\\Control\\Class\\";
constexpr const char* kZeroConfigRoot = "SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\";

using MacAddress = std::array<uint8_t, 6>;

// The device as the hive names it: by its own MAC address.
struct DeviceIdentity
{
    MacAddress mac{};
    std::optional<uint32_t> zcFlags;
};

std::string DriverKeyName();
// The adapter parameter key: the class root and the driver key name.
std::string ParameterKey();
std::string InstanceKey(const MacAddress& mac);
std::string NetCfgInstanceId(const MacAddress& mac);

// Writes the device's entries and marks it present or not; false when the hive could not be written.
bool RegisterDevice(const DeviceIdentity& identity, bool present);

} // namespace driverside
