#include "sim/chaos.h"

#include "driver/driver_commands.h"
#include "driver/survey_network.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <array>

namespace sim {
namespace {

using namespace driver;

constexpr size_t kBlockHeader = 8;

} // namespace

bool ChaosDriver::greeting(uint8_t* byte)
{
    if (chance(3))
        return false;
    *byte = chance(3) ? static_cast<uint8_t>(below(256)) : 1;
    return true;
}

uint32_t ChaosDriver::anyNumber()
{
    // Boundaries are where decoders break: mostly those, sometimes anything.
    static constexpr std::array<uint32_t, 12> kEdges{0,  1,  2,   14,         15,         16,
                                                     32, 33, 200, 0x7fffffff, 0x80000000, 0xffffffff};
    return chance(70) ? kEdges[below(kEdges.size())] : static_cast<uint32_t>(m_random());
}

void ChaosDriver::fillBlock(uint8_t* block, size_t size, uint32_t code)
{
    uint8_t* data = block + kBlockHeader;
    const size_t dataSize = size - kBlockHeader;
    switch (below(4)) {
    case 0: // noise everywhere
        std::generate(data, data + dataSize, [this] { return static_cast<uint8_t>(m_random()); });
        break;
    case 1: // every bit set
        std::fill(data, data + dataSize, 0xff);
        break;
    case 2: // nothing at all
        std::fill(data, data + dataSize, 0);
        break;
    default: // the request's own bytes, with the fields below changed
        break;
    }
    switch (code) {
    case CMD_SCAN_RESULTS: {
        platform::PutU32(data, anyNumber());
        // Records that look real enough to be listed: SSIDs without terminator, any kind, channel, signal.
        for (size_t at = 4; at + kScanEntrySize <= dataSize; at += kScanEntrySize) {
            uint8_t* entry = data + at;
            std::generate(entry, entry + kScanEntrySize, [this] { return static_cast<uint8_t>(m_random()); });
            if (chance(50))
                std::fill(entry + 8, entry + 40, static_cast<uint8_t>('A' + below(26)));
        }
        break;
    }
    case CMD_SSID:
        platform::PutU32(block + 4, anyNumber());
        break;
    case CMD_CONNECTION_STATE:
        platform::PutU16(data, chance(50) ? uint16_t{15} : static_cast<uint16_t>(anyNumber()));
        break;
    case CMD_HARDWARE_ID:
        platform::PutU32(data, anyNumber());
        break;
    default:
        if (chance(30))
            platform::PutU32(data, anyNumber());
        break;
    }
    if (chance(20))
        platform::PutU32(block, anyNumber());
}

ChaosDriver::Answer ChaosDriver::answer(uint8_t* frame, size_t frameSize)
{
    uint8_t* block = frame + 4;
    const uint32_t code = platform::GetU32(block);
    fillBlock(block, frameSize - 4, code);
    static constexpr std::array<uint32_t, 5> kResults{1, 1, 1, 0, 2};
    platform::PutU32(frame,
                     chance(90) ? kResults[below(kResults.size())] : static_cast<uint32_t>(m_random()));
    // Cut short and dropped, cut short and held (the utility gives up after its time-out), dropped
    // unanswered.
    const uint32_t roll = below(1000);
    if (roll < 20)
        return {below(static_cast<uint32_t>(frameSize)), true};
    if (roll < 21)
        return {below(static_cast<uint32_t>(frameSize)), false};
    if (roll < 35)
        return {0, true};
    return {frameSize, false};
}

} // namespace sim
