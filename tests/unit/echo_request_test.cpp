// Echo requests byte for byte, and the checksum they carry.

#include "echo/echo_packet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace echo;

// The one's complement sum of a datagram as RFC 1071 writes it, in big-endian words with an odd last byte
// padded by a zero: a datagram carrying a correct checksum sums to 0xFFFF.
uint16_t NetworkSum(const std::vector<uint8_t>& bytes)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 2)
        sum += static_cast<uint32_t>(bytes[i] << 8 | (i + 1 < bytes.size() ? bytes[i + 1] : 0));
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(sum);
}

TEST(EchoRequest, InternetChecksumGoesOnTheWireAsTheNetworkChecksum)
{
    struct Row
    {
        const char* what;
        std::vector<uint8_t> data;
        uint8_t wire[2]; // the checksum's bytes as stored at offsets 2 and 3
    };
    const Row rows[] = {
        {"RFC 1071 example, sum ddf2", {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7}, {0x22, 0x0d}},
        {"odd last byte is a value 0..255", {0x01}, {0xfe, 0xff}},
        {"a carry from folding folds again", {0xff, 0xff, 0xff, 0xff, 0x01, 0x00}, {0xfe, 0xff}},
        {"nothing", {}, {0xff, 0xff}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const uint16_t checksum = InternetChecksum(row.data.data(), row.data.size());
        EXPECT_EQ(checksum & 0xFF, row.wire[0]);
        EXPECT_EQ(checksum >> 8, row.wire[1]);
    }
}

TEST(EchoRequest, A32ByteRequestIs45BytesLaidOutLeastSignificantByteFirst)
{
    std::vector<uint8_t> request(kMaxRequestSize);
    const size_t length = BuildEchoRequest(request.data(), 32, {1, 1}, 0x11223344);
    ASSERT_EQ(length, 45u);
    request.resize(length);

    std::vector<uint8_t> expected = {0x08, 0x00, request[2], request[3], 0x01, 0x00, 0x01,
                                     0x00, 0x00, 0x44,       0x33,       0x22, 0x11};
    for (int i = 0; i < 32; ++i)
        expected.push_back(static_cast<uint8_t>(i));
    EXPECT_EQ(request, expected);
    EXPECT_EQ(NetworkSum(request), 0xFFFF);
}

TEST(EchoRequest, EverySizeCarriesItsFillAndAChecksumThatVerifies)
{
    struct Row
    {
        uint32_t packetSize;
        EchoIds ids;
    };
    const Row rows[] = {
        {32, {7, 7}},
        {33, {8, 8}},              // odd length: the last byte counts in the checksum
        {300, {0x12345, 0x6789A}}, // the fill wraps, and only the low 16 bits of each id go out
        {kMaxPacketSize, {65535, 65535}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.packetSize);
        std::vector<uint8_t> request(kMaxRequestSize);
        request.resize(BuildEchoRequest(request.data(), row.packetSize, row.ids, 0xFFFFFFFF));
        ASSERT_EQ(request.size(), kEchoHeaderSize + row.packetSize);
        EXPECT_EQ(NetworkSum(request), 0xFFFF);
        EXPECT_EQ(request[4] | request[5] << 8, row.ids.identifier & 0xFFFF);
        EXPECT_EQ(request[6] | request[7] << 8, row.ids.sequence & 0xFFFF);
        for (uint32_t i = 0; i < row.packetSize; ++i)
            ASSERT_EQ(request[kEchoHeaderSize + i], i % 256) << "payload byte " << i;
    }
}

} // namespace
