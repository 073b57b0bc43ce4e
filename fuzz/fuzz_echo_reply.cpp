// A datagram read from the ICMP socket, checked against the request it may answer, as raw sockets (with the
// IPv4 header) and datagram sockets (without) deliver it.

#include "echo/echo_packet.h"
#include "fuzz/fuzz_block.h"
#include "platform/byte_order.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    // The first eight bytes choose the expected request and the source; the rest is the datagram, copied so
    // that a read past its end is caught.
    echo::ExpectedReply expected;
    expected.identifier = platform::GetU16(data);
    expected.sequence = platform::GetU16(data + 2);
    expected.source = platform::GetU32(data + 4);
    const std::vector<uint8_t> datagram(data + 8, data + size);
    for (const bool withIpHeader : {true, false}) {
        expected.withIpHeader = withIpHeader;
        const auto check =
            echo::ValidateEchoReply(datagram.data(), datagram.size(), expected.source, expected);
        if (check != echo::ReplyCheck::Valid)
            continue;
        const size_t header = withIpHeader ? (datagram[0] & 0x0FU) * 4 : 0;
        fuzz::Require(datagram.size() >= header + echo::kIcmpHeaderSize);
        fuzz::Require(datagram[header] == 0 && datagram[header + 1] == 0);
        fuzz::Require(platform::GetU16(datagram.data() + header + 4) == expected.identifier);
    }
    return 0;
}
