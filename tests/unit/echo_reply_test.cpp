// Which datagrams count as the reply to the request waited for.

#include "echo/echo_packet.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <functional>
#include <vector>

namespace {

using namespace echo;

using Datagram = std::vector<uint8_t>;

const uint32_t kLoopback = htonl(INADDR_LOOPBACK);
const uint32_t kElsewhere = htonl(0x0A000001); // 10.0.0.1
// The identifier and the sequence differ, so a check that mixed them up would fail on the row with
// the two swapped.
constexpr uint16_t kId = 0x1234;
constexpr uint16_t kSeq = 0x0042;
constexpr uint8_t kEchoRequest = 8;

// The reply to a request with the given ids as a socket delivers it: raw sockets with the IPv4 header in
// front (and optionBytes of IP options in it), datagram sockets without.
Datagram Reply(bool withIpHeader, uint16_t id = kId, uint16_t seq = kSeq, size_t optionBytes = 0)
{
    Datagram icmp(kEchoHeaderSize + 32);
    BuildEchoRequest(icmp.data(), 32, {id, seq}, 1000);
    // Type 0 turns the request into a reply. The checksum stays as computed for type 8, and the
    // rows still expect Valid, so the validation does not depend on it.
    icmp[0] = 0;
    if (!withIpHeader)
        return icmp;
    const size_t headerSize = kIpHeaderMinSize + optionBytes;
    Datagram datagram(headerSize);
    // The high half is version 4, the low half the header length in 4-byte words: 20 bytes give
    // 0x45, 24 give 0x46 and 60 give 0x4F. Hence optionBytes must be a multiple of 4 and at most
    // 40.
    datagram[0] = static_cast<uint8_t>(0x40 | headerSize / 4);
    datagram[8] = 64;
    datagram[9] = 1; // ICMP
    // Offsets 12 and 16 hold the source and destination addresses. With the zeros already there,
    // both become 127.0.0.1.
    for (size_t at : {12, 16}) {
        datagram[at] = 127;
        datagram[at + 3] = 1;
    }
    // Fills the option space with whole 4-byte options, so 40 bytes take ten of them and no
    // padding is needed.
    for (size_t i = kIpHeaderMinSize; i < headerSize; i += 4) {
        const uint8_t routerAlert[] = {0x94, 0x04, 0x00, 0x00};
        std::copy(std::begin(routerAlert), std::end(routerAlert), datagram.begin() + static_cast<long>(i));
    }
    datagram.insert(datagram.end(), icmp.begin(), icmp.end());
    return datagram;
}

struct Row
{
    const char* what;
    Datagram datagram;
    ReplyCheck expected;
    uint32_t source = kLoopback;
};

// The datagram is taken by value, so the change is made to the row's own copy.
Datagram Changed(Datagram datagram, const std::function<void(Datagram&)>& change)
{
    change(datagram);
    return datagram;
}

// Meant for shortening only: a length above the present size would append zeros.
Datagram Cut(Datagram datagram, size_t length)
{
    datagram.resize(length);
    return datagram;
}

void Check(const std::vector<Row>& rows, bool withIpHeader)
{
    // The flag must match how the rows were built, because it tells the validation whether to step
    // over an IPv4 header first.
    const ExpectedReply expected{withIpHeader, kId, kSeq, kLoopback};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ValidateEchoReply(row.datagram.data(), row.datagram.size(), row.source, expected),
                  row.expected);
    }
}

TEST(EchoReply, RawSocketDatagrams)
{
    // A const integer set from a constant, which is why the lambdas below can use it without
    // capturing it.
    const size_t icmpAt = kIpHeaderMinSize;
    // Where several things are wrong, the rows fix which one is named: with identifier and
    // sequence both off, it is the identifier. First bytes matter too: 0x4F claims 60 bytes where
    // only 40 are left, so Truncated; 0x44 claims 16, below the minimum of 20, and 0x65 claims
    // version 6, so both are BadIpHeader.
    Check(
        {
            {"the reply", Reply(true), ReplyCheck::Valid},
            {"own request", Changed(Reply(true), [](Datagram& d) { d[icmpAt] = kEchoRequest; }),
             ReplyCheck::NotEchoReply},
            {"destination unreachable", Changed(Reply(true), [](Datagram& d) { d[icmpAt] = 3; }),
             ReplyCheck::NotEchoReply},
            {"echo reply with a code", Changed(Reply(true), [](Datagram& d) { d[icmpAt + 1] = 1; }),
             ReplyCheck::NotEchoReply},
            {"another identifier", Reply(true, kId + 1), ReplyCheck::OtherIdentifier},
            {"identifier and sequence swapped", Reply(true, kSeq, kId), ReplyCheck::OtherIdentifier},
            {"another sequence", Reply(true, kId, kSeq + 1), ReplyCheck::OtherSequence},
            {"late reply to the previous packet", Reply(true, kId - 1, kSeq - 1),
             ReplyCheck::OtherIdentifier},
            {"from another host", Reply(true), ReplyCheck::OtherSource, kElsewhere},
            {"24-byte header with an option", Reply(true, kId, kSeq, 4), ReplyCheck::Valid},
            {"60-byte header", Reply(true, kId, kSeq, 40), ReplyCheck::Valid},
            {"echoed data cut off", Cut(Reply(true), kIpHeaderMinSize + kIcmpHeaderSize), ReplyCheck::Valid},
            {"cut in the ICMP header", Cut(Reply(true), kIpHeaderMinSize + kIcmpHeaderSize - 1),
             ReplyCheck::Truncated},
            {"cut in the ICMP header after options", Cut(Reply(true, kId, kSeq, 4), 24 + kIcmpHeaderSize - 1),
             ReplyCheck::Truncated},
            {"header length beyond the datagram",
             Changed(Cut(Reply(true), 40), [](Datagram& d) { d[0] = 0x4F; }), ReplyCheck::Truncated},
            {"cut in the IPv4 header", Cut(Reply(true), kIpHeaderMinSize - 1), ReplyCheck::Truncated},
            {"nothing", {}, ReplyCheck::Truncated},
            {"header length 16", Changed(Reply(true), [](Datagram& d) { d[0] = 0x44; }),
             ReplyCheck::BadIpHeader},
            {"not IPv4", Changed(Reply(true), [](Datagram& d) { d[0] = 0x65; }), ReplyCheck::BadIpHeader},
        },
        true);
}

TEST(EchoReply, DatagramSocketMessages)
{
    // Offset 0 is the ICMP type here, as no IPv4 header comes first. A message of just the ICMP
    // header is still Valid, and one byte less is Truncated, so the echoed data is not needed for
    // a match.
    Check(
        {
            {"the reply", Reply(false), ReplyCheck::Valid},
            {"own request", Changed(Reply(false), [](Datagram& d) { d[0] = kEchoRequest; }),
             ReplyCheck::NotEchoReply},
            {"another socket's", Reply(false, kId + 1), ReplyCheck::OtherIdentifier},
            {"late reply to an earlier packet", Reply(false, kId, kSeq - 1), ReplyCheck::OtherSequence},
            {"from another host", Reply(false), ReplyCheck::OtherSource, kElsewhere},
            {"echoed data cut off", Cut(Reply(false), kIcmpHeaderSize), ReplyCheck::Valid},
            {"cut in the ICMP header", Cut(Reply(false), kIcmpHeaderSize - 1), ReplyCheck::Truncated},
        },
        false);
}

} // namespace
