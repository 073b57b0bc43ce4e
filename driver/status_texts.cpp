/*
 * Lays one round of readings over the texts shown before and returns the changed copy, so nothing
 * is kept between calls. Readings that are present replace their texts first; the overrides for a
 * link that is not up and for a radio that is off come last and win.
 */
#include "driver/status_texts.h"

#include "driver/decoders.h"
#include "driver/status_logic.h"

namespace driver {

namespace {

std::string Percent(int value)
{
    return std::to_string(value) + '%';
}

} // namespace

StatusTexts DecodedStatusTexts(StatusTexts shown, const StatusReadings& readings)
{
    if (readings.adHoc)
        shown.operationMode = *readings.adHoc ? "Ad-Hoc" : "Infrastructure";
    if (readings.rate)
        shown.rate = RateText(*readings.rate);
    if (readings.channel)
        shown.channel = std::to_string(*readings.channel) + ' ';
    if (readings.ssid)
        shown.ssid = *readings.ssid;
    if (readings.macAddress)
        shown.macAddress = *readings.macAddress;
    if (readings.connectionState) {
        // A code without a text leaves the old status standing. The BSSID is appended, so for code
        // 15 the fresh text must be set first; with no BSSID it stays "Connected to ".
        if (auto text = ConnectionStateText(*readings.connectionState))
            shown.connectionStatus = *text;
        if (*readings.connectionState == kConnected && readings.bssid)
            shown.connectionStatus += *readings.bssid;
    }
    if (readings.sample) {
        const int quality = LinkQualityPercent(readings.sample->average, readings.sample->signal);
        const int signal = static_cast<int>(SignalPercent(readings.sample->signal));
        shown.linkQualityText = Percent(quality);
        shown.linkQuality = quality;
        shown.signalText = Percent(signal);
        shown.signalStrength = signal;
    }
    // Must follow the readings, because it wipes a rate, SSID or quality that was only just filled
    // in. The MAC address survives, and the status text is replaced only when the radio is off.
    if (readings.currentState != kConnected) {
        shown.operationMode = shown.rate = shown.channel = "Connecting...";
        shown.linkQualityText.clear();
        shown.signalText.clear();
        shown.linkQuality = shown.signalStrength = 0;
        shown.ssid.clear();
        if (!readings.radioOn) {
            shown.operationMode.clear();
            shown.rate.clear();
            shown.channel.clear();
            shown.connectionStatus =
                readings.hardwareSwitch ? "<< VOV Hardware Radio off >>" : "<< Radio off >>";
        }
    }
    return shown;
}

StatusTexts NoDeviceTexts(StatusTexts shown)
{
    for (std::string* text : {&shown.operationMode, &shown.rate, &shown.channel, &shown.ssid,
                              &shown.macAddress, &shown.linkQualityText})
        text->clear();
    shown.connectionStatus = "No Device";
    return shown;
}

} // namespace driver
