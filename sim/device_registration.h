#pragma once
// What the adapter's driver keeps in the machine hive: its device entry, its class key (the adapter parameter
// key) and the Zero Configuration flags, and the start-up parameters it reads back from the class key.

#include "sim/sim_adapter.h"
#include "sim/world.h"

#include <string>

namespace sim {

constexpr const char* kDeviceDescription = "802.11b USB Wireless Lan Network Adapter";
constexpr const char* kNetClassGuid = "{4D36E972-E325-11CE-BFC1-08002BE10318}";
constexpr const char* kDeviceKey = "SYSTEM\\CurrentControlSet\\Enum\\USB\\VID_0000&PID_9172";
constexpr const char* kClassRoot = "SYSTEM\\CurrentControlSet\\Control\\Class\\";
constexpr const char* kZeroConfigRoot = "SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\";

std::string DriverKeyName();
std::string InstanceKey(const World& world);
std::string NetCfgInstanceId(const World& world);

// Writes the device's entries and marks it present or not; false when the hive could not be written.
bool RegisterDevice(const World& world, bool present);
// The parameters in the class key, each missing or unreadable value replaced by its fallback.
DriverParameters ReadStartupParameters();

} // namespace sim
