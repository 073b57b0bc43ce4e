#pragma once
// The Status page's texts as a decoding leaves them: what the driver answered, laid over what was shown
// before (a query that failed leaves its text as it was), then the texts of a link that is not up
// ("Connecting...") and of a radio that is off. No Qt: the page turns them into its own strings.

#include <cstdint>
#include <optional>
#include <string>

namespace driver {

struct StatusTexts
{
    std::string operationMode;
    std::string rate;
    std::string channel;
    // The network name as the driver's bytes; the page decides how they show.
    std::string ssid;
    std::string macAddress = "00:00:00:00:00:00";
    std::string connectionStatus = "Not Connect";
    std::string linkQualityText;
    std::string signalText;
    int linkQuality = 0;
    int signalStrength = 0;

    bool operator==(const StatusTexts&) const = default;
};

// One link-quality reading: the ring's average and the raw signal value.
struct LinkSample
{
    int average = 0;
    int signal = 0;
};

// What one decoding read; nothing where the query failed.
struct StatusReadings
{
    std::optional<bool> adHoc;
    std::optional<uint16_t> rate;
    std::optional<uint8_t> channel;
    std::optional<std::string> ssid;
    std::optional<std::string> macAddress;
    std::optional<uint16_t> connectionState;
    // Read only while connected.
    std::optional<std::string> bssid;
    // The tick's sample, not yet shown.
    std::optional<LinkSample> sample;
    // The connection state as it stands after the decoding (the last one read), and the radio.
    uint16_t currentState = 0;
    bool radioOn = true;
    bool hardwareSwitch = false;
};

// The texts after a decoding of a present adapter.
StatusTexts DecodedStatusTexts(StatusTexts shown, const StatusReadings& readings);

// The texts while no adapter is present: everything empty but "No Device".
StatusTexts NoDeviceTexts(StatusTexts shown);

} // namespace driver
