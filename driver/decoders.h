#pragma once
// Texts made from the driver's replies, as the status poll and the pages show them.

#include "driver/command_block.h"

#include <optional>
#include <string>

namespace driver {

// CMD_DRIVER_VERSION: "%x.%x.%x.%x" of w3, w2, w1, w0.
std::string DriverVersionText(const DriverCommandBlock& reply);
// CMD_FIRMWARE_VERSION: "%d.%d.%d.%d" of b3, b2, b1, b0.
std::string FirmwareVersionText(const DriverCommandBlock& reply);
// CMD_HARDWARE_ID: the chip's name for ids 0 to 3; nothing for any other id.
std::optional<std::string> HardwareIdText(const DriverCommandBlock& reply);
// CMD_SSID: the reply's `length` bytes. A length past 32 is cut to 32 so that a corrupt reply is never read
// past its data.
std::string SsidText(const DriverCommandBlock& reply);
// CMD_MAC_ADDRESS, CMD_CURRENT_BSSID: "%.2X:%.2X:%.2X:%.2X:%.2X:%.2X".
std::string MacText(const uint8_t* bytes);
// The transmit rate's low byte as the Status page names it.
std::string RateText(uint16_t rate);

// The channels a regulatory region offers, first to last, and the index in that list that choosing Ad-Hoc
// selects.
struct ChannelRange
{
    int first;
    int last;
    int adHocIndex;
};
// CMD_REGION_DOMAIN: the region code is the reply's u16.
uint16_t RegionCode(const DriverCommandBlock& reply);
// Nothing for code 0 ("Default") and for codes past 6, which offer no channel.
std::optional<ChannelRange> RegionChannels(uint16_t regionCode);

} // namespace driver
