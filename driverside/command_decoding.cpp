/*
 * Checks a request block and stores the parameter it carries. The block starts with the u32
 * command code and the u32 length, and its data follows at byte 8. 16-bit parameters are looked up
 * first, then the texts and keys, which pass through TerminatedBytes.
 */
#include "driverside/command_decoding.h"

#include "driver/command_block.h"
#include "driver/driver_commands.h"

namespace driverside {

using namespace driver;

bool AcceptedRequest(uint32_t control, const uint8_t* block)
{
    if (platform::GetU32(block + 4) > kBlockDataSize)
        return false;
    const CommandInfo* info = FindCommand(platform::GetU32(block));
    if (!info)
        return false;
    return (control == IOCTL_QUERY && info->query) || (control == IOCTL_SET && info->set);
}

bool TerminatedBytes(const uint8_t* data, uint32_t length, size_t maxBytes, std::vector<uint8_t>* out)
{
    // Zero must be ruled out first, or length - 1 would wrap round and index far outside the data.
    // A 32-byte SSID arrives with length 33; length 1 gives an empty value.
    if (length == 0 || length > kBlockDataSize || data[length - 1] != 0 || length - 1 > maxBytes)
        return false;
    out->assign(data, data + length - 1);
    return true;
}

std::optional<bool> StoreParameter(DriverParameters& parameters, const uint8_t* block)
{
    const uint32_t code = platform::GetU32(block);
    const uint32_t length = platform::GetU32(block + 4);
    const uint8_t* data = block + 8;
    if (uint16_t* field = U16Parameter(parameters, code)) {
        *field = platform::GetU16(data);
        return true;
    }
    std::vector<uint8_t> bytes;
    switch (code) {
    case CMD_SSID:
        if (!TerminatedBytes(data, length, kMaxSsidBytes, &bytes))
            return false;
        parameters.ssid.assign(bytes.begin(), bytes.end());
        return true;
    case CMD_WEP_KEY1:
    case CMD_WEP_KEY2:
    case CMD_WEP_KEY3:
    case CMD_WEP_KEY4:
        // The index relies on the four key codes being consecutive. A malformed key leaves the
        // stored one unchanged.
        if (!TerminatedBytes(data, length, kMaxKeyBytes, &parameters.keys[code - CMD_WEP_KEY1]))
            return false;
        return true;
    case CMD_WPA_PASSPHRASE:
        return TerminatedBytes(data, length, kMaxKeyBytes, &parameters.wpaPassphrase);
    default:
        return std::nullopt;
    }
}

} // namespace driverside
