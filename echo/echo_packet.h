#pragma once
// The echo request as this utility builds it, and the checks a datagram passes to count as its reply.
//
// Request layout, multi-byte fields least significant byte first:
//   0 type 8 | 1 code 0 | 2 checksum (2) | 4 identifier (2) | 6 sequence (2) | 8 pad 0 |
//   9 send time in milliseconds (4) | 13 payload, byte i = i mod 256

#include <cstddef>
#include <cstdint>

namespace echo {

constexpr size_t kEchoHeaderSize = 13;
constexpr uint32_t kMaxPacketSize = 65500;
constexpr size_t kMaxRequestSize = kEchoHeaderSize + kMaxPacketSize;
// Room for an IPv4 header, the largest echoed request and some spare.
constexpr size_t kReplyBufferSize = 65789;

constexpr size_t kIpHeaderMinSize = 20;
constexpr size_t kIcmpHeaderSize = 8;

// The RFC 1071 checksum, summing 16-bit words least significant byte first; stored the same way it is the
// standard network checksum.
uint16_t InternetChecksum(const uint8_t* data, size_t length);

struct EchoIds
{
    uint32_t identifier;
    uint32_t sequence;
};

// The values for the next request from the process-wide identifier and sequence counters (each starts at 1
// and counts every request built for the life of the process), advancing both.
EchoIds TakeEchoIds();

// Writes a request with packetSize payload bytes (at most kMaxPacketSize) into buffer, which holds at least
// kEchoHeaderSize + packetSize bytes; the low 16 bits of each id go on the wire. Returns the length.
size_t BuildEchoRequest(uint8_t* buffer, uint32_t packetSize, EchoIds ids, uint32_t sendTimeMs);

struct ExpectedReply
{
    // Raw sockets deliver the IPv4 header in front of the ICMP message, datagram sockets do not.
    bool withIpHeader = true;
    // Both as the bytes at offsets 4 and 6 of the ICMP message read least significant byte first.
    uint16_t identifier = 0;
    uint16_t sequence = 0;
    // The address the request went to, in network byte order.
    uint32_t source = 0;
};

enum class ReplyCheck {
    Valid,
    Truncated,       // shorter than its IPv4 header (as its length field gives it) and an ICMP header
    BadIpHeader,     // not IPv4, or a header length below 20 bytes
    NotEchoReply,    // another ICMP type or code: a request, an error message
    OtherIdentifier, // another program's or another socket's
    OtherSequence,   // an earlier request's, answered late
    OtherSource,     // from somewhere else than the request's destination
};

// Whether a datagram received from source (network byte order) is the reply to the request expected.
ReplyCheck ValidateEchoReply(const uint8_t* data, size_t length, uint32_t source,
                             const ExpectedReply& expected);

} // namespace echo
