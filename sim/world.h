#pragma once
// The simulated adapter's world: its own identity and the networks in range, read from a JSON file.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sim {

using MacAddress = std::array<uint8_t, 6>;

struct SimNetwork
{
    MacAddress bssid{};
    std::string ssid;
    bool ibss = false;
    uint16_t channel = 1;
    bool privacy = false;
    bool wpa = false;
    int signal = 0;
    int linkQuality = 0;
    std::vector<uint8_t> wepKey;
    // WPA2 and WPA3 (the world's "security" "wpa2", "wpa3" or "wpa2/wpa3"): the RSN key management bits of
    // the survey record (driver::kRsnPsk, kRsnSae), 0 for none; and the passphrase (or 64-digit key) that
    // joins it.
    uint8_t rsn = 0;
    std::string passphrase;
};

struct World
{
    MacAddress mac{0x00, 0x0a, 0x91, 0x72, 0x00, 0x01};
    std::array<uint16_t, 4> driverVersion{0, 0, 0, 1};
    std::array<uint8_t, 4> firmwareVersion{0, 0, 0, 1};
    uint32_t hardwareId = 0;
    uint16_t region = 1;
    bool hardwareSwitch = false;
    std::optional<uint32_t> zcFlags;
    std::vector<SimNetwork> networks;
    // How long a survey listens before its results are there (not part of the world file: `run --scan-ms`).
    uint32_t scanMs = 400;
};

std::optional<World> ParseWorld(const std::string& text, std::string* error);
std::optional<World> LoadWorld(const std::string& path, std::string* error);
std::optional<SimNetwork> ParseNetwork(const nlohmann::json& json, std::string* error);

bool ParseMac(const std::string& text, MacAddress* mac);
std::string FormatMac(const MacAddress& mac);

} // namespace sim
