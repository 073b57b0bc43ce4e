#pragma once
// The names of NetworkManager's connection settings and of their keys that k9172nm writes or reads.

namespace nm {

namespace setting {
constexpr const char* kConnection = "connection";
constexpr const char* kWireless = "802-11-wireless";
constexpr const char* kSecurity = "802-11-wireless-security";
constexpr const char* kIpv4 = "ipv4";
constexpr const char* kIpv6 = "ipv6";
} // namespace setting

namespace key {
// connection
constexpr const char* kId = "id";
constexpr const char* kUuid = "uuid";
constexpr const char* kType = "type";
constexpr const char* kPermissions = "permissions";
// 802-11-wireless
constexpr const char* kSsid = "ssid";
constexpr const char* kMode = "mode";
constexpr const char* kBand = "band";
constexpr const char* kChannel = "channel";
constexpr const char* kPowersave = "powersave";
// 802-11-wireless-security
constexpr const char* kKeyMgmt = "key-mgmt";
constexpr const char* kAuthAlg = "auth-alg";
constexpr const char* kWepTxKeyIdx = "wep-tx-keyidx";
constexpr const char* kWepKeyType = "wep-key-type";
constexpr const char* kWepKeyPrefix = "wep-key"; // and the key's index
// ipv4, ipv6
constexpr const char* kMethod = "method";
} // namespace key

} // namespace nm
