// The request counters count for the whole process, so this program builds no request before these.

#include "echo/echo_packet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace echo;

TEST(EchoCounters, FirstRequestOfTheProcessCarriesOneAndTheTenthTen)
{
    std::vector<uint8_t> request(kMaxRequestSize);
    std::vector<std::vector<uint8_t>> idBytes;
    for (int i = 0; i < 10; ++i) {
        BuildEchoRequest(request.data(), 32, TakeEchoIds(), 0);
        idBytes.emplace_back(request.begin() + 4, request.begin() + 8);
    }
    EXPECT_EQ(idBytes.front(), (std::vector<uint8_t>{1, 0, 1, 0}));
    EXPECT_EQ(idBytes.back(), (std::vector<uint8_t>{10, 0, 10, 0}));
}

} // namespace
