#pragma once
// The simulated adapter's entries in the machine hive, named by its world's MAC address.

#include "driverside/device_registration.h"
#include "sim/world.h"

#include <string>

namespace sim {

using driverside::DriverKeyName;
using driverside::kClassRoot;
using driverside::kZeroConfigRoot;

std::string NetCfgInstanceId(const World& world);

// Writes the device's entries, with the world's Zero Configuration flags, and marks it present or not; false
// when the hive could not be written.
bool RegisterDevice(const World& world, bool present);

} // namespace sim
