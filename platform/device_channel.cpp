#include "platform/device_channel.h"

#include "platform/paths.h"
#include "platform/unix_socket.h"

#include <array>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

void PutU16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t GetU16(const uint8_t* at)
{
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

std::string DeviceSocketPath()
{
    return RuntimeDir() + "/" + kDeviceSocketName;
}

DeviceHandle OpenDevice(const char* path)
{
    if (!path || std::strcmp(path, kDevicePath) != 0)
        return kInvalidDevice;
    const int fd = ConnectUnix(DeviceSocketPath(), kDeviceTimeoutMs);
    if (fd < 0)
        return kInvalidDevice;
    uint8_t greeting = 0;
    if (!ReadFull(fd, &greeting, 1) || greeting != kDeviceGreeting) {
        close(fd);
        return kInvalidDevice;
    }
    return fd;
}

bool DeviceControl(DeviceHandle handle, uint32_t controlCode, uint8_t* block)
{
    if (handle == kInvalidDevice || !block)
        return false;
    std::array<uint8_t, 4 + kCommandBlockSize> frame{};
    PutU32(frame.data(), controlCode);
    std::memcpy(frame.data() + 4, block, kCommandBlockSize);
    if (!WriteFull(handle, frame.data(), frame.size()) || !ReadFull(handle, frame.data(), frame.size())) {
        // The stream is out of step now: every later exchange on this handle fails until it is reopened.
        shutdown(handle, SHUT_RDWR);
        return false;
    }
    if (GetU32(frame.data()) != 1)
        return false;
    std::memcpy(block, frame.data() + 4, kCommandBlockSize);
    return true;
}

void CloseDevice(DeviceHandle handle)
{
    if (handle != kInvalidDevice)
        close(handle);
}

} // namespace platform
