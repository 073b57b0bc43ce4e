#pragma once
// The driver's parameters, as it holds them and as it reads them from the adapter parameter key at start.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace driverside {

// Set field by field over the device socket, taken by CMD_APPLY. The defaults are the driver's own, used
// for every value the key does not hold.
struct DriverParameters
{
    std::string ssid = "ANY";
    uint16_t networkType = 1;
    uint16_t channel = 6;
    uint16_t txRate = 15;
    uint16_t wepControl = 0;
    uint16_t authAlgorithm = 0;
    uint16_t wepKeyId = 0;
    uint16_t keyInfo = 0;
    uint16_t psMode = 0;
    uint16_t psLevel = 5;
    uint16_t fragThreshold = 2432;
    uint16_t rtsThreshold = 2432;
    uint16_t atimWindow = 0;
    uint16_t beaconInterval = 100;
    uint16_t dataRetry = 8;
    uint16_t rtsRetry = 4;
    uint16_t antenna = 0;
    std::array<std::vector<uint8_t>, 4> keys;
    std::vector<uint8_t> wep2Key;
    // WPA-Personal (CMD_WPA_MODE, a driver::WpaMode number, and CMD_WPA_PASSPHRASE), beyond the catalogue.
    uint16_t wpaMode = 0;
    std::vector<uint8_t> wpaPassphrase;
};

// Whether the parameters ask for WPA-Personal (a mode the driver knows).
bool WpaOn(const DriverParameters& parameters);
// The values a download carries only when it uses them (WPA): a driver forgets them once CMD_APPLY has taken
// them, so that an apply without them is an apply without WPA.
void ForgetApplyOnlyValues(DriverParameters& collected);

// The 16-bit parameter a Set command of the catalogue carries, or nullptr for the other commands.
uint16_t* U16Parameter(DriverParameters& parameters, uint32_t code);

// The parameters in the adapter parameter key, each missing or unreadable value replaced by its default.
DriverParameters ReadStartupParameters();

} // namespace driverside
