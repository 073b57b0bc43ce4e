#pragma once
// The adapter driver's device: open by its path, exchange the command block, close.
//
// Transport: a stream socket named K9172Wlan in the runtime folder. The driver greets an accepted open with
// one byte (1) and closes a refused one (a second open while one is held). An exchange is a request
// (u32 little-endian control code, then the block) answered by a reply (u32 little-endian result, 1 or 0,
// then the block).

#include "platform/byte_order.h"

#include <cstdint>
#include <string>

namespace platform {

constexpr uint32_t kCommandBlockSize = 3212;
constexpr const char* kDevicePath = "\\\\.\\K9172Wlan";
constexpr const char* kDeviceSocketName = "K9172Wlan";
constexpr uint8_t kDeviceGreeting = 1;
// How long an open or one whole exchange may take before the driver counts as gone. The exchanges run on
// the window's thread: a driver that stops answering must cost it no more than this, never a frozen window.
constexpr int kDeviceTimeoutMs = 100;

using DeviceHandle = int;
constexpr DeviceHandle kInvalidDevice = -1;

std::string DeviceSocketPath();
DeviceHandle OpenDevice(const char* path);
// The block goes out whole and, when the driver answers success, is replaced by the reply.
bool DeviceControl(DeviceHandle handle, uint32_t controlCode, uint8_t* block);
void CloseDevice(DeviceHandle handle);

} // namespace platform
