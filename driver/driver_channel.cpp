/*
 * Keeps one device handle for the whole process and sends command blocks over it. A caller opens
 * the adapter first, then fills a block through Query or SetU16, which end in Exchange; the reply
 * is read from the same block. The handle is shared state without a lock of its own.
 */
#include "driver/driver_channel.h"

#include "driver/driver_commands.h"

namespace driver {

platform::DeviceHandle& AdapterHandle()
{
    static platform::DeviceHandle handle = platform::kInvalidDevice;
    return handle;
}

bool OpenAdapter(bool* silent)
{
    AdapterHandle() = platform::OpenDevice(platform::kDevicePath, silent);
    return AdapterHandle() != platform::kInvalidDevice;
}

bool ReopenAdapter(bool* silent)
{
    // Closing comes first because OpenAdapter overwrites the handle, and the old one would be lost
    // still open.
    CloseAdapter();
    return OpenAdapter(silent);
}

void CloseAdapter()
{
    if (AdapterHandle() != platform::kInvalidDevice)
        platform::CloseDevice(AdapterHandle());
    // Marked invalid so that a second close does nothing.
    AdapterHandle() = platform::kInvalidDevice;
}

bool Exchange(uint32_t controlCode, DriverCommandBlock& block)
{
    return platform::DeviceControl(AdapterHandle(), controlCode, block.bytes.data());
}

bool Query(DriverCommandBlock& block, uint32_t code)
{
    block.setCode(code);
    return Exchange(IOCTL_QUERY, block);
}

bool Query(DriverCommandBlock& block, uint32_t code, uint32_t length)
{
    // The length must be in the block before the shorter overload sends it.
    block.setLength(length);
    return Query(block, code);
}

bool SetU16(DriverCommandBlock& block, uint32_t code, uint16_t value, bool withLength)
{
    block.setCode(code);
    // Without this the length from the block's earlier use goes out unchanged.
    if (withLength)
        block.setLength(2);
    block.setU16(0, value);
    return Exchange(IOCTL_SET, block);
}

} // namespace driver
