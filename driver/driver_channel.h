#pragma once
// The one process-wide handle to the adapter's driver and the exchange of the command block over it.

#include "driver/command_block.h"
#include "platform/device_channel.h"

namespace driver {

// The handle shared by the main sheet and every page; invalid until first opened.
platform::DeviceHandle& AdapterHandle();
// Opens the device path into the handle without closing the old one (start-up only). silent, where given,
// tells a failed open that the driver did not answer in time (platform::OpenDevice).
bool OpenAdapter(bool* silent = nullptr);
// Closes the handle when it is valid, opens the device again and keeps whatever that gives.
bool ReopenAdapter(bool* silent = nullptr);
void CloseAdapter();

// One synchronous exchange of the whole block on the adapter handle; only its result is examined.
bool Exchange(uint32_t controlCode, DriverCommandBlock& block);
// Helpers for the common shapes: a query with only the code (and length where given) set, a u16 set
// (with length 2, or with the length left as the block holds it where the command wants it so).
bool Query(DriverCommandBlock& block, uint32_t code);
bool Query(DriverCommandBlock& block, uint32_t code, uint32_t length);
bool SetU16(DriverCommandBlock& block, uint32_t code, uint16_t value, bool withLength = true);

} // namespace driver
