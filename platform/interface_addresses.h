#pragma once
// The machine's network interface that has a given hardware (MAC) address, with its IPv4 and IPv6
// addresses as the kernel holds them now (getifaddrs).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using MacAddress = std::array<uint8_t, 6>;

struct InterfaceAddresses
{
    // Empty where no interface has the address.
    std::string name;
    // "192.0.2.10/24", in the kernel's order.
    std::vector<std::string> ipv4;
    // Global and unique local addresses, "2001:db8::10/64", without the link-local ones.
    std::vector<std::string> ipv6;
};

// Six pairs of hexadecimal digits joined by colons, either case; nothing for anything else, and for all
// zeros (loopback's).
std::optional<MacAddress> ParseMacAddress(std::string_view text);

// The interface with the address; one that is up before one that is not (a bridge or a VLAN may carry its
// port's address).
InterfaceAddresses AddressesOfInterface(const MacAddress& mac);

} // namespace platform
