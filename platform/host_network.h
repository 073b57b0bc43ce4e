#pragma once
// What the machine's own network holds for one interface beside its addresses: its default gateways, from
// the kernel's route tables (/proc/net/route, /proc/net/ipv6_route), and the resolver's name servers (from
// /etc/resolv.conf). The parsers take the files' text, so that they are tested without the files.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The gateways of the interface's IPv4 default routes in /proc/net/route's text, lowest metric first, each
// once ("192.168.1.1").
std::vector<std::string> Ipv4DefaultGateways(std::string_view table, std::string_view interfaceName);
// The same for IPv6 in /proc/net/ipv6_route's text ("fe80::1").
std::vector<std::string> Ipv6DefaultGateways(std::string_view table, std::string_view interfaceName);
// The name servers of a resolv.conf text, in its order, as the resolver uses them: the first three valid
// "nameserver" lines.
std::vector<std::string> ResolverNameServers(std::string_view text);

// The interface's default gateways as the kernel has them now: IPv4 first, then IPv6.
std::vector<std::string> DefaultGateways(const std::string& interfaceName);
// The resolver's name servers as /etc/resolv.conf has them now.
std::vector<std::string> NameServers();

} // namespace platform
