/*
 * Wraps one flat byte buffer that serves as both request and reply, with accessors that read and
 * write its fields in place through the platform's byte helpers.
 */
#pragma once
// The driver command block: u32 code, u32 length and 3204 bytes of data, little-endian, 3212 bytes in all.

#include "platform/device_channel.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace driver {

constexpr uint32_t kBlockDataSize = 3204;
// 3204 + 8 = 3212: the build stops here if the data size and the platform's block size drift
// apart.
static_assert(kBlockDataSize + 8 == platform::kCommandBlockSize);

struct DriverCommandBlock
{
    // Starts all zero; a block used again keeps its old contents until they are overwritten.
    std::array<uint8_t, platform::kCommandBlockSize> bytes{};

    uint32_t code() const { return platform::GetU32(bytes.data()); }
    void setCode(uint32_t code) { platform::PutU32(bytes.data(), code); }
    uint32_t length() const { return platform::GetU32(bytes.data() + 4); }
    void setLength(uint32_t length) { platform::PutU32(bytes.data() + 4, length); }
    uint8_t* data() { return bytes.data() + 8; }
    const uint8_t* data() const { return bytes.data() + 8; }
    // Offsets count from the data area, so offset 4 is byte 12 of the block. The caller keeps
    // offset plus width within kBlockDataSize.
    uint16_t u16(uint32_t offset) const { return platform::GetU16(data() + offset); }
    void setU16(uint32_t offset, uint16_t value) { platform::PutU16(data() + offset, value); }
    uint32_t u32(uint32_t offset) const { return platform::GetU32(data() + offset); }
    void setU32(uint32_t offset, uint32_t value) { platform::PutU32(data() + offset, value); }
};

} // namespace driver
