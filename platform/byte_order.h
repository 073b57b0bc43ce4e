#pragma once
// Little-endian numbers in byte buffers, and bytes as lower-case hexadecimal text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

void PutU32(uint8_t* at, uint32_t value);
uint32_t GetU32(const uint8_t* at);
void PutU16(uint8_t* at, uint16_t value);
uint16_t GetU16(const uint8_t* at);
std::string ToHex(const uint8_t* data, size_t size);
// Pairs of hexadecimal digits (either case) to bytes; false for an odd count or any other character.
bool FromHex(const std::string& text, std::vector<uint8_t>* bytes);
// The value of a hexadecimal digit of either case; -1 for any other character.
int HexDigit(char c);

} // namespace platform
