// The Status page's texts as a decoding leaves them: what was read laid over what was shown, "Connecting..."
// while the link is not up, the radio-off texts, the percentages of a sample and the texts of a missing
// adapter.

#include "driver/status_texts.h"

#include <gtest/gtest.h>

namespace {

using driver::LinkSample;
using driver::StatusReadings;
using driver::StatusTexts;

// What a connected adapter on the demo network answers.
StatusReadings Connected()
{
    // A filled reading means that its query succeeded; a row resets one to play a failed query.
    // radioOn and hardwareSwitch keep their defaults.
    StatusReadings readings;
    readings.adHoc = false;
    readings.rate = 8;
    readings.channel = 6;
    readings.ssid = "Orchard";
    readings.macAddress = "00:50:18:2A:11:01";
    readings.connectionState = 15;
    readings.bssid = "00:50:18:2A:22:02";
    // Half of 80 + 30 is 55, less 5 is 50, and as that is below 51 another 15 goes: link quality
    // 35%. The raw signal 30 shows as 75%.
    readings.sample = LinkSample{80, 30};
    // Decides whether the page shows a link at all; connectionState supplies the status text and
    // may be missing.
    readings.currentState = 15;
    return readings;
}

// The texts that Connected() decodes to. The two must be kept in step: a new value in one needs
// its text in the other.
StatusTexts ShownConnected()
{
    StatusTexts texts;
    texts.operationMode = "Infrastructure";
    texts.rate = "11 Mbps";
    texts.channel = "6 ";
    texts.ssid = "Orchard";
    texts.macAddress = "00:50:18:2A:11:01";
    texts.connectionStatus = "Connected to 00:50:18:2A:22:02";
    texts.linkQualityText = "35%";
    texts.signalText = "75%";
    texts.linkQuality = 35;
    texts.signalStrength = 75;
    return texts;
}

TEST(StatusTextsTest, ADecodingLaysWhatItReadOverWhatWasShown)
{
    // Each row changes the connected readings and states the difference from the connected texts,
    // so whatever a row leaves out must stay as shown. The lambdas capture nothing, which lets
    // them convert to function pointers.
    const struct
    {
        const char* name;
        void (*change)(StatusReadings&);
        void (*expect)(StatusTexts&);
    } rows[] = {
        {"connected", [](StatusReadings&) {}, [](StatusTexts&) {}},
        {"ad-hoc at 2 Mbps on channel 11",
         [](StatusReadings& r) {
             r.adHoc = true;
             // The rate is a code, not a speed: 2 shows as 2 Mbps, but 8 shows as 11 Mbps.
             r.rate = 2;
             r.channel = 11;
         },
         [](StatusTexts& t) {
             t.operationMode = "Ad-Hoc";
             t.rate = "2 Mbps";
             t.channel = "11 ";
         }},
        {"failed queries keep their texts",
         [](StatusReadings& r) {
             r.adHoc.reset();
             r.rate.reset();
             r.channel.reset();
             r.ssid.reset();
             r.macAddress.reset();
             r.connectionState.reset();
             // The missing BSSID changes nothing here, because without a connection state the
             // status text is not built again; the next row shows it missing from a fresh one.
             r.bssid.reset();
         },
         [](StatusTexts&) {}},
        {"connected without the BSSID", [](StatusReadings& r) { r.bssid.reset(); },
         [](StatusTexts& t) { t.connectionStatus = "Connected to "; }},
        {"no sample keeps the percentages", [](StatusReadings& r) { r.sample.reset(); }, [](StatusTexts&) {}},
        {"a strong sample",
         [](StatusReadings& r) {
             // (120 + 90) / 2 - 5 is exactly 100, and a raw signal of 90 shows as itself.
             r.sample = LinkSample{120, 90};
         },
         [](StatusTexts& t) {
             t.linkQualityText = "100%";
             t.signalText = "90%";
             t.linkQuality = 100;
             t.signalStrength = 90;
         }},
        {"a weak sample shows nothing below 0%",
         [](StatusReadings& r) {
             // Half of 32, less 5, is 11, and taking off 15 more would go below zero. The signal
             // table still gives 10% for 0.
             r.sample = LinkSample{32, 0};
         },
         [](StatusTexts& t) {
             t.linkQualityText = "0%";
             t.signalText = "10%";
             t.linkQuality = 0;
             t.signalStrength = 10;
         }},
        {"joining",
         [](StatusReadings& r) {
             r.connectionState = 1;
             r.currentState = 1;
         },
         [](StatusTexts& t) {
             // The readings still hold an SSID, a rate and a sample, but off the link they are not
             // shown. The MAC address stays.
             t.operationMode = t.rate = t.channel = "Connecting...";
             t.ssid.clear();
             t.connectionStatus = "join succeeded";
             t.linkQualityText.clear();
             t.signalText.clear();
             t.linkQuality = t.signalStrength = 0;
         }},
        {"a state without a text keeps the status",
         [](StatusReadings& r) {
             // State 7 has no text, so the old "Connected to" line remains although the other
             // texts already change.
             r.connectionState = 7;
             r.currentState = 7;
         },
         [](StatusTexts& t) {
             t.operationMode = t.rate = t.channel = "Connecting...";
             t.ssid.clear();
             t.linkQualityText.clear();
             t.signalText.clear();
             t.linkQuality = t.signalStrength = 0;
         }},
        {"radio off",
         [](StatusReadings& r) {
             // State 0 alone would read "not connected"; the radio text replaces it. radioOn is
             // not enough by itself: the last row turns it off at state 15 and nothing changes.
             r.connectionState = 0;
             r.currentState = 0;
             r.radioOn = false;
         },
         [](StatusTexts& t) {
             t.operationMode.clear();
             t.rate.clear();
             t.channel.clear();
             t.ssid.clear();
             t.connectionStatus = "<< Radio off >>";
             t.linkQualityText.clear();
             t.signalText.clear();
             t.linkQuality = t.signalStrength = 0;
         }},
        {"hardware radio off, the state query failed",
         [](StatusReadings& r) {
             r.connectionState.reset();
             r.currentState = 0;
             r.radioOn = false;
             r.hardwareSwitch = true;
         },
         [](StatusTexts& t) {
             t.operationMode.clear();
             t.rate.clear();
             t.channel.clear();
             t.ssid.clear();
             t.connectionStatus = "<< VOV Hardware Radio off >>";
             t.linkQualityText.clear();
             t.signalText.clear();
             t.linkQuality = t.signalStrength = 0;
         }},
        {"the radio switch alone while connected", [](StatusReadings& r) { r.radioOn = false; },
         [](StatusTexts&) {}},
    };
    for (const auto& row : rows) {
        // Both sides start afresh, so no row builds on the texts of the one before.
        StatusReadings readings = Connected();
        row.change(readings);
        StatusTexts expected = ShownConnected();
        row.expect(expected);
        EXPECT_EQ(driver::DecodedStatusTexts(ShownConnected(), readings), expected) << row.name;
    }
}

TEST(StatusTextsTest, TheFirstDecodingStartsFromThePageDefaults)
{
    // Nothing but the state is read, so the zero MAC address comes from the default texts, and the
    // default currentState counts as not connected.
    StatusReadings readings;
    readings.connectionState = 0;
    const StatusTexts texts = driver::DecodedStatusTexts(StatusTexts{}, readings);
    EXPECT_EQ(texts.operationMode, "Connecting...");
    EXPECT_EQ(texts.macAddress, "00:00:00:00:00:00");
    EXPECT_EQ(texts.connectionStatus, "not connected");
}

TEST(StatusTextsTest, AMissingAdapterClearsAllButTheBarsAndTheSignalText)
{
    // The signal text and both bar values keep their 75%, 35 and 75, whereas radio off clears
    // them.
    StatusTexts expected = ShownConnected();
    expected.operationMode.clear();
    expected.rate.clear();
    expected.channel.clear();
    expected.ssid.clear();
    expected.macAddress.clear();
    expected.linkQualityText.clear();
    expected.connectionStatus = "No Device";
    EXPECT_EQ(driver::NoDeviceTexts(ShownConnected()), expected);
}

} // namespace
