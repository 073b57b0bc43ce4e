/*
 * Turns raw reply bytes into display text by fixed offsets, small tables and bounded copies. The
 * functions share no state and do not look at the block's command code, so the caller must pass
 * the reply that belongs to the function. Values outside a table end in an empty result or a
 * default text, not in an error.
 */
#include "driver/decoders.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace driver {

constexpr uint32_t kMaxSsidLength = 32;

std::string DriverVersionText(const DriverCommandBlock& reply)
{
    // Four words of at most four hex digits, three dots and the terminator need 20 bytes, so 32
    // never truncate.
    char text[32];
    std::snprintf(text, sizeof text, "%x.%x.%x.%x", reply.u16(6), reply.u16(4), reply.u16(2), reply.u16(0));
    return text;
}

std::string FirmwareVersionText(const DriverCommandBlock& reply)
{
    const uint8_t* b = reply.data();
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", b[3], b[2], b[1], b[0]);
    return text;
}

std::optional<std::string> HardwareIdText(const DriverCommandBlock& reply)
{
    if (reply.u32(0) <= 3)
        return std::string("Zem K9172A");
    return std::nullopt;
}

std::string SsidText(const DriverCommandBlock& reply)
{
    const uint32_t length = std::min(reply.length(), kMaxSsidLength);
    return std::string(reinterpret_cast<const char*>(reply.data()), length);
}

std::string MacText(const uint8_t* b)
{
    // Read twice every decoding: by hand rather than through a format.
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Seventeen characters are six digit pairs and five colons. The colons are filled in first,
    // and the loop overwrites only the digits at 3i and 3i + 1.
    std::string text(17, ':');
    for (size_t i = 0; i < 6; ++i) {
        text[3 * i] = kDigits[b[i] >> 4];
        text[3 * i + 1] = kDigits[b[i] & 15];
    }
    return text;
}

std::string RateText(uint16_t rate)
{
    static constexpr std::array<std::pair<uint8_t, const char*>, 5> kRates{{
        {1, "1 Mbps"},
        {2, "2 Mbps"},
        {3, "1/2 Mbps"},
        {4, "5.5 Mbps"},
        {8, "11 Mbps"},
    }};
    // The high byte is ignored: 0x0104 gives 4 and so "5.5 Mbps", while a low byte not in the
    // table falls through to "AutoRate".
    const auto low = static_cast<uint8_t>(rate & 0xff);
    for (const auto& [value, text] : kRates) {
        if (value == low)
            return text;
    }
    return "AutoRate";
}

} // namespace driver
