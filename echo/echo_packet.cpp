/*
 * Builds ICMP echo requests and decides whether a received datagram answers a given one. The ids
 * from TakeEchoIds go into BuildEchoRequest, and their low 16 bits are what a raw-socket reply is
 * later compared with in ValidateEchoReply. The two counters are the only shared state, and being
 * atomic they can be advanced from several threads.
 */
#include "echo/echo_packet.h"

#include "platform/byte_order.h"

#include <atomic>

namespace echo {
namespace {

constexpr uint8_t kTypeEchoReply = 0;
constexpr uint8_t kTypeEchoRequest = 8;

std::atomic<uint32_t> g_identifier{1};
std::atomic<uint32_t> g_sequence{1};

} // namespace

uint16_t InternetChecksum(const uint8_t* data, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += platform::GetU16(data + i);
    // An odd last byte counts as the low half of a word whose high half is 0.
    if (length % 2 != 0)
        sum += data[length - 1];
    // The first fold can itself carry, so a second one adds that carry back: 0x1FFFF folds to
    // 0x10000, then to 0x10001, whose low 16 bits are 1, and the result is 0xFFFE.
    uint32_t folded = (sum >> 16) + (sum & 0xFFFF);
    folded += folded >> 16;
    return static_cast<uint16_t>(~folded);
}

EchoIds TakeEchoIds()
{
    return {g_identifier.fetch_add(1), g_sequence.fetch_add(1)};
}

size_t BuildEchoRequest(uint8_t* buffer, uint32_t packetSize, EchoIds ids, uint32_t sendTimeMs)
{
    buffer[0] = kTypeEchoRequest;
    buffer[1] = 0;
    // The checksum covers its own field, which must therefore be 0 until the sum over the finished
    // packet is stored.
    platform::PutU16(buffer + 2, 0);
    platform::PutU16(buffer + 4, static_cast<uint16_t>(ids.identifier));
    platform::PutU16(buffer + 6, static_cast<uint16_t>(ids.sequence));
    buffer[8] = 0;
    platform::PutU32(buffer + 9, sendTimeMs);
    uint8_t* payload = buffer + kEchoHeaderSize;
    for (uint32_t i = 0; i < packetSize; ++i)
        payload[i] = static_cast<uint8_t>(i);
    const size_t length = kEchoHeaderSize + packetSize;
    platform::PutU16(buffer + 2, InternetChecksum(buffer, length));
    return length;
}

ReplyCheck ValidateEchoReply(const uint8_t* data, size_t length, uint32_t source,
                             const ExpectedReply& expected)
{
    size_t headerSize = 0;
    if (expected.withIpHeader) {
        if (length < kIpHeaderMinSize)
            return ReplyCheck::Truncated;
        // The low four bits count 32-bit words: 0x45 means version 4 and 5 * 4 = 20 bytes. Options
        // make the header longer, so the ICMP offset cannot be fixed.
        headerSize = static_cast<size_t>(data[0] & 0x0F) * 4;
        if (data[0] >> 4 != 4 || headerSize < kIpHeaderMinSize)
            return ReplyCheck::BadIpHeader;
    }
    // This check must come before the ICMP fields are read, as they reach up to offset 7.
    if (length < headerSize + kIcmpHeaderSize)
        return ReplyCheck::Truncated;
    const uint8_t* icmp = data + headerSize;
    if (icmp[0] != kTypeEchoReply || icmp[1] != 0)
        return ReplyCheck::NotEchoReply;
    if (platform::GetU16(icmp + 4) != expected.identifier)
        return ReplyCheck::OtherIdentifier;
    if (platform::GetU16(icmp + 6) != expected.sequence)
        return ReplyCheck::OtherSequence;
    if (source != expected.source)
        return ReplyCheck::OtherSource;
    return ReplyCheck::Valid;
}

} // namespace echo
