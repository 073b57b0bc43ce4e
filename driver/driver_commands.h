#pragma once
// The driver's control codes and command catalogue: every command code, its name and how it is used.

#include <cstdint>
#include <span>

namespace driver {

// Device type 0x22, functions 0x801 and 0x802, buffered, any access.
constexpr uint32_t IOCTL_QUERY = 0x222004;
constexpr uint32_t IOCTL_SET = 0x222008;

enum DriverCommand : uint32_t {
    CMD_DRIVER_VERSION = 0xF000,
    CMD_FIRMWARE_VERSION = 0xF001,
    CMD_HARDWARE_ID = 0xF002,
    CMD_EXTERNAL_CONFIG = 0xF099,
    CMD_RADIO = 0xF103,
    CMD_RADIO_STATE = 0xF104,
    CMD_MAC_ADDRESS = 0xF200,
    CMD_CONNECTION_STATE = 0xF201,
    CMD_CURRENT_BSSID = 0xF202,
    CMD_SSID = 0xF210,
    CMD_NETWORK_TYPE = 0xF211,
    CMD_CHANNEL = 0xF212,
    CMD_TX_RATE = 0xF213,
    CMD_REGION_DOMAIN = 0xF214,
    CMD_WEP_KEY_ERROR = 0xF216,
    CMD_PS_MODE = 0xF220,
    CMD_PS_LEVEL = 0xF221,
    CMD_FRAG_THRESHOLD = 0xF230,
    CMD_RTS_THRESHOLD = 0xF231,
    CMD_ATIM_WINDOW = 0xF232,
    CMD_BEACON_INTERVAL = 0xF233,
    CMD_DATA_RETRY = 0xF234,
    CMD_RTS_RETRY = 0xF235,
    CMD_ANTENNA = 0xF236,
    CMD_AUTH_ALGORITHM = 0xF240,
    CMD_WEP_CONTROL = 0xF241,
    CMD_WEP_KEY_ID = 0xF242,
    CMD_KEY_INFO = 0xF243,
    CMD_WEP_KEY1 = 0xF244,
    CMD_WEP_KEY2 = 0xF245,
    CMD_WEP_KEY3 = 0xF246,
    CMD_WEP_KEY4 = 0xF247,
    CMD_LINK_QUALITY = 0xF253,
    CMD_APPLY = 0xF300,
    CMD_SCAN_RESULTS = 0xF303,
    CMD_SCAN = 0xF305,
    // WPA-Personal, beyond the adapter's own catalogue (whose codes end at 0xF305): sent only by a profile
    // with a WPA mode, just before CMD_WEP_CONTROL. A driver forgets both at every CMD_APPLY that did not
    // follow them, so a profile without WPA applied after one with it joins as it always did.
    CMD_WPA_MODE = 0xF400,       // Set: `length` 2, u16 WpaMode
    CMD_WPA_PASSPHRASE = 0xF401, // Set: `length` n+1, the n passphrase bytes and a zero byte
};

// The key management a profile asks for, as CMD_WPA_MODE carries it and the profile value "WpaMode" holds it.
enum class WpaMode : uint16_t {
    None = 0,             // no WPA: open or WEP, as the profile's other values say
    Wpa2Personal = 1,     // RSN with a pre-shared key (WPA2-PSK)
    Wpa3Personal = 2,     // SAE (WPA3-Personal)
    Wpa2Wpa3Personal = 3, // either, as the network offers: SAE where it can, else WPA2-PSK
};
constexpr int kWpaModeChoices = 4;

struct CommandInfo
{
    uint32_t code;
    const char* name;
    bool query; // answered under IOCTL_QUERY
    bool set;   // taken under IOCTL_SET
};

std::span<const CommandInfo> CommandCatalogue();
const CommandInfo* FindCommand(uint32_t code);

} // namespace driver
