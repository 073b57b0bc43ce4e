#pragma once
// A hostile driver for tests: answers each request with random result codes, random block contents, counts
// far beyond their records, SSID lengths past 32, replies cut short and connections dropped mid-reply.
// Every choice comes from one seeded generator, so a run is repeated by giving the same seed.

#include <cstddef>
#include <cstdint>
#include <random>

namespace sim {

class ChaosDriver final
{
public:
    explicit ChaosDriver(uint64_t seed) : m_random(seed) {}

    // The greeting byte for an accepted open, or nothing to refuse it by closing.
    bool greeting(uint8_t* byte);

    struct Answer
    {
        size_t bytes; // how much of the frame goes out
        bool close;   // the connection is closed after those bytes
    };
    // Replaces the request frame (u32 control code, then the block) by a reply frame (u32 result, then the
    // block) and says how much of it to send.
    Answer answer(uint8_t* frame, size_t frameSize);

private:
    uint32_t below(uint32_t bound) { return std::uniform_int_distribution<uint32_t>(0, bound - 1)(m_random); }
    bool chance(uint32_t percent) { return below(100) < percent; }
    uint32_t anyNumber();
    void fillBlock(uint8_t* block, size_t size, uint32_t code);

    std::mt19937_64 m_random;
};

} // namespace sim
