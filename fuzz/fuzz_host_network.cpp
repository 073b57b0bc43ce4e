// The kernel's route tables and the resolver's file: whatever they hold, every gateway and name server read
// from them is an address, and the resolver's three are never exceeded.

#include "fuzz/fuzz_block.h"
#include "platform/host_network.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <string>
#include <vector>

namespace {

bool IsAddress(const std::string& text, int family)
{
    in6_addr address{};
    return inet_pton(family, text.c_str(), &address) == 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Copied so that a read past the text's end is caught.
    const std::vector<char> copy(data, data + size);
    const std::string_view text(copy.data(), copy.size());
    for (const std::string& gateway : platform::Ipv4DefaultGateways(text, "wlan0"))
        fuzz::Require(IsAddress(gateway, AF_INET));
    for (const std::string& gateway : platform::Ipv6DefaultGateways(text, "wlan0"))
        fuzz::Require(IsAddress(gateway, AF_INET6));
    const std::vector<std::string> servers = platform::ResolverNameServers(text);
    fuzz::Require(servers.size() <= 3);
    for (const std::string& server : servers)
        fuzz::Require(IsAddress(server, AF_INET) || IsAddress(server.substr(0, server.find('%')), AF_INET6));
    return 0;
}
