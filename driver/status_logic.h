#pragma once
// The status poll's arithmetic and texts: signal table, link-quality ring, connection-state texts and
// survey list entries.

#include "driver/command_block.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace driver {

constexpr uint16_t kConnected = 15;
constexpr size_t kScanEntrySize = 200;
constexpr uint32_t kMaxSurveyEntries = 15;
// The records a reply can hold after its count: the list never reads past the block.
static_assert(4 + kMaxSurveyEntries * kScanEntrySize <= kBlockDataSize);

// A raw signal value as a percentage: the first row whose threshold is at least the value; above 85 as it is.
int64_t SignalPercent(int64_t raw);

// The Connection Status text of a state code; nothing where the text stays as it was. For 15 it is the
// beginning, "Connected to ", to which the BSSID is added.
std::optional<std::string> ConnectionStateText(uint16_t code);

// Sixteen one-byte link-quality samples, clamped to 32..176, and their running average.
class LinkQualityRing final
{
public:
    // Stores a sample and returns the new average.
    int add(uint8_t sample);
    void reset();

private:
    std::array<uint8_t, 16> m_slots{};
    size_t m_index = 0;
};

// The link quality shown from the averaged sample and the signal value; never below 0.
int LinkQualityPercent(int average, int signal);

// SSID "$" kind "@" channel "*" security "#" signal "&" BSSID, from one 200-byte scan entry.
std::string SurveyEntry(const uint8_t* scanEntry);
// An entry's six texts. The SSID is the driver's bytes and may hold any of the separators; the other
// fields never do, so an entry is read from its end.
struct SurveyFields
{
    std::string ssid, kind, channel, security, signal, bssid;
};
SurveyFields SplitSurveyEntry(const std::string& entry);
// The entries of a CMD_SCAN_RESULTS reply: as many as its count says, but never more than
// kMaxSurveyEntries, whatever the count claims.
std::vector<std::string> SurveyEntries(const DriverCommandBlock& reply);

} // namespace driver
