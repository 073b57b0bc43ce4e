/*
 * Passes the world's MAC address and Zero Configuration flags on to the driverside registration
 * functions.
 */
#include "sim/device_registration.h"

namespace sim {

std::string NetCfgInstanceId(const World& world)
{
    return driverside::NetCfgInstanceId(world.mac);
}

bool RegisterDevice(const World& world, bool present)
{
    return driverside::RegisterDevice({world.mac, world.zcFlags}, present);
}

} // namespace sim
