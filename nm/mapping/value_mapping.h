#pragma once
// One function per row of the mapping between NetworkManager's values and the command catalogue's replies.

#include "nm/mapping/nm_values.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nm {

constexpr size_t kMaxSsidBytes = 32;
// CMD_HARDWARE_ID: outside 0-3, so the Version page names no chip for an adapter that is not the K9172A.
constexpr uint32_t kHardwareId = 0x100;
constexpr uint16_t kDefaultRegion = 1;

// CMD_CONNECTION_STATE from the device's state and the reason of its last change.
uint16_t ConnectionStateCode(uint32_t deviceState, uint32_t reason);

// CMD_CHANNEL: the channel of a frequency in MHz (2.4 GHz channels 1-14, 5 GHz channels), 0 when unknown.
uint16_t ChannelFromFrequency(uint32_t megahertz);

// Whether the channel is a 2.4 GHz channel the region allows: by region code 1..6 (FCC/IC, ETSI, Spain,
// France, MKK, ARIB) as the Configuration page offers them; channels 1-11 for any other code.
bool ChannelOfRegion(uint16_t channel, uint16_t region);

// A scan result younger than this is recent enough: NetworkManager would refuse another scan so soon.
constexpr int64_t kScanRestMs = 5000;
// Whether to ask NetworkManager for a scan, from the device's LastScan (-1: never) and CLOCK_BOOTTIME now.
bool ScanWanted(int64_t lastScanMs, int64_t nowMs);

// CMD_NETWORK_TYPE: 0 for Ad-Hoc, 1 for everything else.
uint16_t NetworkTypeFromMode(uint32_t mode);

// CMD_TX_RATE: 1, 2, 5.5 and 11 Mbit/s as 1, 2, 4 and 8; anything else automatic (15).
uint16_t RateCode(uint32_t kilobitsPerSecond);

// The raw signal sample whose percentage in the signal table is nearest to Strength (0-100, clamped).
uint8_t SignalSample(uint32_t strength);
// The raw link-quality sample that, with the signal sample, makes the utility show the percentage nearest to
// Strength.
uint8_t LinkQualitySample(uint32_t strength, uint8_t signalSample);

// "00:11:22:AA:BB:CC" as six bytes; nothing for any other text.
std::optional<std::array<uint8_t, 6>> ParseHwAddress(const std::string& text);
// CMD_MAC_ADDRESS: HwAddress, or PermHwAddress when HwAddress is not an address.
std::array<uint8_t, 6> DeviceMac(const WifiDevice& device);

// CMD_RADIO_STATE: byte 0 radio on, byte 1 the hardware switch (1 when the hardware switch holds the radio
// off).
std::array<uint8_t, 2> RadioStateBytes(bool wirelessEnabled, bool wirelessHardwareEnabled);

// Whether the access point asks for WPA (any key management in its WPA or RSN flags).
bool RequiresWpa(const AccessPoint& ap);
// The survey record's RSN key management bits (driver::kRsnPsk, kRsnSae) from the RsnFlags: WPA2-Personal,
// WPA3-Personal, both; 0 for the rest (WPA alone, 802.1X alone, open, WEP).
uint8_t RsnKeyManagement(const AccessPoint& ap);
// One 200-byte ScanEntry: BSSID, SSID (cut to 32 bytes), kind (infrastructure 1, else 2), channel, privacy
// bit, signal sample, the WPA-PSK/TKIP marker for WPA networks, and the RSN key management byte.
std::array<uint8_t, 200> ScanEntry(const AccessPoint& ap);

// Up to four numbers read from a version text ("5.15.0-91", "iwlwifi 1.2.3.4"), in their order; missing
// numbers are 0.
std::array<uint32_t, 4> VersionNumbers(const std::string& text);
// CMD_DRIVER_VERSION's four u16, w3 the first number: each number in binary-coded decimal, so that the
// Version page's hexadecimal digits read as the version's decimal ones (at most 9999).
std::array<uint16_t, 4> DriverVersionWords(const std::string& text);
// CMD_FIRMWARE_VERSION's four bytes, b3 the first number (at most 255).
std::array<uint8_t, 4> FirmwareVersionBytes(const std::string& text);

// The --region option: a number from 0 to 65535; nothing for any other text.
std::optional<uint16_t> ParseRegion(const std::string& text);

} // namespace nm
