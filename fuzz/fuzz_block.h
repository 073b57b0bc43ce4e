#pragma once
// A reply block made from the fuzzer's bytes: as much of them as fits, the rest zero, as the block the
// caller hands to the exchange is.

#include "driver/command_block.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace fuzz {

inline driver::DriverCommandBlock BlockFrom(const uint8_t* data, size_t size)
{
    driver::DriverCommandBlock block;
    std::memcpy(block.bytes.data(), data, std::min(size, block.bytes.size()));
    return block;
}

// A broken invariant is a crash the fuzzer keeps.
inline void Require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace fuzz
