#include "platform/device_channel.h"

#include "platform/paths.h"
#include "platform/unix_socket.h"

#include <array>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

std::string DeviceSocketPath()
{
    // Opened at every poll tick: the folder is made by the driver's listening socket, not here.
    return RuntimeDirPath() + "/" + kDeviceSocketName;
}

DeviceHandle OpenDevice(const char* path, bool* silent)
{
    if (silent)
        *silent = false;
    if (!path || std::strcmp(path, kDevicePath) != 0)
        return kInvalidDevice;
    const Deadline deadline = DeadlineIn(kDeviceTimeoutMs);
    const int fd = ConnectUnix(DeviceSocketPath(), kDeviceTimeoutMs);
    uint8_t greeting = 0;
    if (fd >= 0 && ReadFull(fd, &greeting, 1, deadline) && greeting == kDeviceGreeting)
        return fd;
    if (fd >= 0)
        close(fd);
    // No driver, or a refusal, fails at once; a driver that neither accepts (its queue is full) nor greets
    // fails only when the time is up.
    if (silent)
        *silent = std::chrono::steady_clock::now() >= deadline;
    return kInvalidDevice;
}

bool DeviceControl(DeviceHandle handle, uint32_t controlCode, uint8_t* block)
{
    if (handle == kInvalidDevice || !block)
        return false;
    std::array<uint8_t, 4 + kCommandBlockSize> frame{};
    PutU32(frame.data(), controlCode);
    std::memcpy(frame.data() + 4, block, kCommandBlockSize);
    const Deadline deadline = DeadlineIn(kDeviceTimeoutMs);
    if (!WriteFull(handle, frame.data(), frame.size(), deadline) ||
        !ReadFull(handle, frame.data(), frame.size(), deadline)) {
        // The stream is out of step now, or the driver is silent: every later exchange on this handle fails
        // at once until it is reopened.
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
