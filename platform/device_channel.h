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
// How long an open or one whole exchange may take before it fails. The exchanges run on the window's
// thread: a driver that stops answering must cost it no more than this, never a frozen window. A driver that
// is merely slow under load can miss it now and then, so a silent open alone does not make the adapter gone
// (driver/poll_decisions.h).
constexpr int kDeviceTimeoutMs = 40;

using DeviceHandle = int;
constexpr DeviceHandle kInvalidDevice = -1;

std::string DeviceSocketPath();
// silent, where given, tells a failed open that the driver did not answer in time (it may only be slow)
// from one that no driver serves or that the driver refused.
DeviceHandle OpenDevice(const char* path, bool* silent = nullptr);
// The block goes out whole and, when the driver answers success, is replaced by the reply.
bool DeviceControl(DeviceHandle handle, uint32_t controlCode, uint8_t* block);
void CloseDevice(DeviceHandle handle);

} // namespace platform
