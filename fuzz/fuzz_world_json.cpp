// A world file for the simulator: any bytes are a world or a message saying what is wrong with them.

#include "fuzz/fuzz_block.h"
#include "sim/world.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const auto world = sim::ParseWorld(std::string(reinterpret_cast<const char*>(data), size), &error);
    fuzz::Require(world.has_value() == error.empty());
    if (!world)
        return 0;
    for (const sim::SimNetwork& network : world->networks) {
        fuzz::Require(network.ssid.size() <= 32);
        fuzz::Require(network.channel >= 1 && network.channel <= 14);
        fuzz::Require(network.signal >= 0 && network.signal <= 255);
        sim::MacAddress again{};
        fuzz::Require(sim::ParseMac(sim::FormatMac(network.bssid), &again) && again == network.bssid);
    }
    return 0;
}
