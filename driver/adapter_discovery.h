#pragma once
// Finding the adapter among the machine's devices, and whether Wireless Zero Configuration manages it.

#include <cstddef>

namespace driver {

constexpr size_t kDriverKeySize = 100;
constexpr const char* kAdapterDescription = "802.11b USB Wireless Lan Network Adapter";

// 1 and the adapter's driver key (with its terminating zero) in the 100-byte buffer, or 0. Writes two
// diagnostic lines per device description to standard output.
int FindAdapter(char* driverKey);
// 1 unless a "ControlFlags" value without bit 0x8000 can be read for the adapter.
int ZeroConfigManages();
// On Windows XP with Zero Configuration managing the adapter, the utility leaves it alone.
bool LeftToZeroConfig();

} // namespace driver
