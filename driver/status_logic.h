#pragma once
// The status poll's arithmetic and texts: signal table, link-quality ring, connection-state texts and
// survey list entries.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace driver {

constexpr uint16_t kConnected = 15;

// A raw signal value as a percentage: the first row whose threshold is at least the value; above 85 the
// value itself, at most 100.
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

} // namespace driver
