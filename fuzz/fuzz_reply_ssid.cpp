// CMD_SSID: the reply's length says how many of its bytes are the name; any length is read as at most 32.

#include "driver/decoders.h"
#include "fuzz/fuzz_block.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const driver::DriverCommandBlock reply = fuzz::BlockFrom(data, size);
    const std::string ssid = driver::SsidText(reply);
    fuzz::Require(ssid.size() == std::min<uint32_t>(reply.length(), 32));
    fuzz::Require(std::memcmp(ssid.data(), reply.data(), ssid.size()) == 0);
    return 0;
}
