#pragma once
// Reading a request block on the driver's side: whether the catalogue takes it, and the parameter a Set
// command carries.

#include "driverside/startup_parameters.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace driverside {

constexpr size_t kMaxSsidBytes = 32;
constexpr size_t kMaxKeyBytes = 64;

// True when the control code and the command fit the catalogue and `length` stays within the block.
bool AcceptedRequest(uint32_t control, const uint8_t* block);

// A text or key sent as its bytes and a terminating zero counted in `length`.
bool TerminatedBytes(const uint8_t* data, uint32_t length, size_t maxBytes, std::vector<uint8_t>* out);

// Stores the value of a parameter command (the 16-bit ones, CMD_SSID, CMD_WEP_KEY1..4, CMD_WPA_PASSPHRASE) in
// parameters: the Set command's result (false for a malformed value), or nothing when the command is not a
// parameter and the driver answers it itself.
std::optional<bool> StoreParameter(DriverParameters& parameters, const uint8_t* block);

} // namespace driverside
