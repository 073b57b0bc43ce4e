#include "platform/host_network.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

namespace platform {
namespace {

// Route flags of <linux/route.h> and <linux/ipv6_route.h>, the same bits in both tables.
constexpr uint32_t kRouteUp = 0x1;
constexpr uint32_t kRouteGateway = 0x2;
// The resolver reads no more name servers than this (MAXNS of <resolv.h>).
constexpr size_t kResolverMaxServers = 3;

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        const size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos)
            break;
        const size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
        fields.push_back(line.substr(start, end - start));
        at = end;
    }
    return fields;
}

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

// A whole field of hexadecimal digits as a number; nothing for anything else.
bool Hex(std::string_view field, uint32_t& value)
{
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 16);
    return error == std::errc() && end == field.data() + field.size() && !field.empty();
}

// 32 hexadecimal digits as the 16 bytes of an IPv6 address, in the order written.
bool Hex128(std::string_view field, std::array<uint8_t, 16>& bytes)
{
    if (field.size() != 32)
        return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint32_t byte = 0;
        if (!Hex(field.substr(i * 2, 2), byte))
            return false;
        bytes[i] = static_cast<uint8_t>(byte);
    }
    return true;
}

// The gateways by metric, lowest first, each once.
std::vector<std::string> ByMetric(std::vector<std::pair<uint32_t, std::string>> routes)
{
    std::stable_sort(routes.begin(), routes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> gateways;
    for (auto& [metric, gateway] : routes)
        if (std::find(gateways.begin(), gateways.end(), gateway) == gateways.end())
            gateways.push_back(std::move(gateway));
    return gateways;
}

std::string ReadText(const char* path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

std::vector<std::string> Ipv4DefaultGateways(std::string_view table, std::string_view interfaceName)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask ...; the addresses are the kernel's 32-bit
    // words in the machine's byte order, so their bytes in memory are the address's bytes.
    std::vector<std::pair<uint32_t, std::string>> routes;
    for (std::string_view line : Lines(table)) {
        const auto fields = Fields(line);
        uint32_t destination = 0, gateway = 0, flags = 0, metric = 0, mask = 0;
        if (fields.size() < 8 || fields[0] != interfaceName || !Hex(fields[1], destination) ||
            !Hex(fields[2], gateway) || !Hex(fields[3], flags) ||
            std::from_chars(fields[6].data(), fields[6].data() + fields[6].size(), metric).ec !=
                std::errc() ||
            !Hex(fields[7], mask))
            continue;
        if (destination != 0 || mask != 0 ||
            (flags & (kRouteUp | kRouteGateway)) != (kRouteUp | kRouteGateway))
            continue;
        in_addr address{};
        std::memcpy(&address, &gateway, sizeof gateway);
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &address, text, sizeof text))
            routes.emplace_back(metric, text);
    }
    return ByMetric(std::move(routes));
}

std::vector<std::string> Ipv6DefaultGateways(std::string_view table, std::string_view interfaceName)
{
    // Destination, its prefix length, source, its prefix length, next hop, metric, reference count, use,
    // flags, interface; every number in hexadecimal, the addresses in network byte order.
    std::vector<std::pair<uint32_t, std::string>> routes;
    for (std::string_view line : Lines(table)) {
        const auto fields = Fields(line);
        std::array<uint8_t, 16> destination{}, nextHop{};
        uint32_t prefix = 0, metric = 0, flags = 0;
        if (fields.size() < 10 || fields[9] != interfaceName || !Hex128(fields[0], destination) ||
            !Hex(fields[1], prefix) || !Hex128(fields[4], nextHop) || !Hex(fields[5], metric) ||
            !Hex(fields[8], flags))
            continue;
        const bool anyDestination =
            std::all_of(destination.begin(), destination.end(), [](uint8_t b) { return b == 0; });
        const bool noNextHop = std::all_of(nextHop.begin(), nextHop.end(), [](uint8_t b) { return b == 0; });
        if (!anyDestination || prefix != 0 || noNextHop ||
            (flags & (kRouteUp | kRouteGateway)) != (kRouteUp | kRouteGateway))
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET6, nextHop.data(), text, sizeof text))
            routes.emplace_back(metric, text);
    }
    return ByMetric(std::move(routes));
}

std::vector<std::string> ResolverNameServers(std::string_view text)
{
    std::vector<std::string> servers;
    for (std::string_view line : Lines(text)) {
        // A keyword starts its line; '#' or ';' there makes the line a comment.
        const auto fields = Fields(line);
        if (fields.size() < 2 || fields[0] != "nameserver" || line.front() != 'n')
            continue;
        const std::string server(fields[1]);
        // An IPv6 server may carry its link's scope: "fe80::1%wlan0".
        const std::string address = server.substr(0, server.find('%'));
        in_addr v4{};
        in6_addr v6{};
        const bool valid =
            (address.size() == server.size() && inet_pton(AF_INET, address.c_str(), &v4) == 1) ||
            inet_pton(AF_INET6, address.c_str(), &v6) == 1;
        if (valid && servers.size() < kResolverMaxServers)
            servers.push_back(server);
    }
    return servers;
}

std::vector<std::string> DefaultGateways(const std::string& interfaceName)
{
    std::vector<std::string> gateways = Ipv4DefaultGateways(ReadText("/proc/net/route"), interfaceName);
    std::vector<std::string> v6 = Ipv6DefaultGateways(ReadText("/proc/net/ipv6_route"), interfaceName);
    gateways.insert(gateways.end(), std::make_move_iterator(v6.begin()), std::make_move_iterator(v6.end()));
    return gateways;
}

std::vector<std::string> NameServers()
{
    return ResolverNameServers(ReadText("/etc/resolv.conf"));
}

} // namespace platform
