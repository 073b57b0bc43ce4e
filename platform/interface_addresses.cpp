/*
 * Finds the network interface with a given hardware address and lists its IPv4 and IPv6 addresses
 * as text. One getifaddrs list is walked twice: the first pass picks a name from the link-level
 * entries, the second collects the address entries that carry this name. Two passes are needed
 * because the hardware address and the IP addresses sit in separate entries, joined only by the
 * interface name.
 */
#include "platform/interface_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <bit>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

namespace platform {
namespace {

using Interfaces = std::unique_ptr<ifaddrs, decltype(&freeifaddrs)>;

// An address of N bytes as text, with the prefix length of its netmask (the mask's one bits); empty when
// the address cannot be written.
template <size_t N>
std::string WithPrefix(int family, const std::array<uint8_t, N>& address, const std::array<uint8_t, N>& mask)
{
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (!inet_ntop(family, address.data(), text.data(), text.size()))
        return {};
    int length = 0;
    for (const uint8_t byte : mask)
        length += std::popcount(byte);
    return std::string(text.data()) + '/' + std::to_string(length);
}

// The N bytes of an address at offset in a sockaddr_in or sockaddr_in6.
template <size_t N> std::array<uint8_t, N> Bytes(const sockaddr* socketAddress, size_t offset)
{
    std::array<uint8_t, N> bytes{};
    // Copied bytewise, so the generic sockaddr is never read through a pointer of another type.
    std::memcpy(bytes.data(), reinterpret_cast<const char*>(socketAddress) + offset, N);
    return bytes;
}

// Only AF_PACKET entries hold a hardware address. Its length is compared first, so a link with
// longer or shorter addresses never matches on its first six bytes.
bool HasMac(const ifaddrs& entry, const MacAddress& mac)
{
    if (!entry.ifa_addr || entry.ifa_addr->sa_family != AF_PACKET)
        return false;
    sockaddr_ll link{};
    std::memcpy(&link, entry.ifa_addr, sizeof link);
    return link.sll_halen == mac.size() && std::memcmp(link.sll_addr, mac.data(), mac.size()) == 0;
}

} // namespace

std::optional<MacAddress> ParseMacAddress(std::string_view text)
{
    constexpr size_t kLength = 17;
    if (text.size() != kLength)
        return std::nullopt;
    MacAddress mac{};
    // Pair i starts at character i * 3 with its colon just before it: the last pair, i = 5, takes
    // characters 15 and 16 after the colon at 14.
    for (size_t i = 0; i < mac.size(); ++i) {
        const std::string_view pair = text.substr(i * 3, 2);
        if (i > 0 && text[i * 3 - 1] != ':')
            return std::nullopt;
        // Both digits are checked beforehand because from_chars stops at the first bad character
        // and would take "1g" as 1. The cast keeps negative char values out of isxdigit, where
        // they are undefined.
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return std::nullopt;
        std::from_chars(pair.data(), pair.data() + pair.size(), mac[i], 16);
    }
    if (mac == MacAddress{})
        return std::nullopt;
    return mac;
}

InterfaceAddresses AddressesOfInterface(const MacAddress& mac)
{
    InterfaceAddresses read;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return read;
    // Frees the list on every return below; the loops only borrow its entries.
    const Interfaces interfaces(list, freeifaddrs);
    bool up = false;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!HasMac(*entry, mac))
            continue;
        const bool entryUp = (entry->ifa_flags & IFF_UP) != 0;
        // The first match is kept until one that is up replaces it; after that no later match can.
        if (read.name.empty() || (!up && entryUp)) {
            read.name = entry->ifa_name;
            up = entryUp;
        }
    }
    if (read.name.empty())
        return read;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || !entry->ifa_netmask || read.name != entry->ifa_name)
            continue;
        std::string text;
        if (entry->ifa_addr->sa_family == AF_INET) {
            constexpr size_t kOffset = offsetof(sockaddr_in, sin_addr);
            text = WithPrefix(AF_INET, Bytes<4>(entry->ifa_addr, kOffset),
                              Bytes<4>(entry->ifa_netmask, kOffset));
            if (!text.empty())
                read.ipv4.push_back(std::move(text));
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            constexpr size_t kOffset = offsetof(sockaddr_in6, sin6_addr);
            // Read before formatting so that link-local addresses, fe80 to febf in their first two
            // bytes, can be left out.
            const auto address = Bytes<16>(entry->ifa_addr, kOffset);
            // fe80::/10
            if (address[0] == 0xfe && (address[1] & 0xc0) == 0x80)
                continue;
            text = WithPrefix(AF_INET6, address, Bytes<16>(entry->ifa_netmask, kOffset));
            if (!text.empty())
                read.ipv6.push_back(std::move(text));
        }
    }
    return read;
}

} // namespace platform
