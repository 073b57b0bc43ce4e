// CMD_DRIVER_VERSION, CMD_FIRMWARE_VERSION and CMD_HARDWARE_ID as the Version page shows them.

#include "driver/decoders.h"
#include "fuzz/fuzz_block.h"

#include <cstdio>

// Decodes one arbitrary block as each of the three replies and checks the length of the two
// version texts, the driver version's numbers, and when a hardware text exists.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const driver::DriverCommandBlock reply = fuzz::BlockFrom(data, size);
    const std::string driverVersion = driver::DriverVersionText(reply);
    fuzz::Require(driverVersion.size() >= 7 && driverVersion.size() <= 19);
    unsigned w[4] = {};
    // The text starts with the highest word: the first number lands in w[3] and must equal the u16
    // at offset 6.
    fuzz::Require(std::sscanf(driverVersion.c_str(), "%x.%x.%x.%x", &w[3], &w[2], &w[1], &w[0]) == 4);
    for (unsigned i = 0; i < 4; ++i)
        fuzz::Require(w[i] == reply.u16(2 * i));
    const std::string firmware = driver::FirmwareVersionText(reply);
    fuzz::Require(firmware.size() >= 7 && firmware.size() <= 15);
    const auto hardware = driver::HardwareIdText(reply);
    fuzz::Require(hardware.has_value() == (reply.u32(0) <= 3));
    return 0;
}
