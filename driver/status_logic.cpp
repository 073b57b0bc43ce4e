/*
 * Converts raw driver readings into the percentages and texts shown to the user. Link quality is
 * smoothed in LinkQualityRing, and its average is then combined with the signal in
 * LinkQualityPercent. Survey replies are turned into one delimited string per network by
 * SurveyEntries and SurveyEntry, and SplitSurveyEntry takes such a string apart again. The writer
 * and the splitter must agree on the separators and their order.
 */
#include "driver/status_logic.h"

#include "driver/decoders.h"
#include "platform/device_channel.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <utility>

namespace driver {

int64_t SignalPercent(int64_t raw)
{
    static constexpr std::array<std::pair<int64_t, int64_t>, 12> kTable{{
        {10, 10},
        {15, 25},
        {20, 45},
        {25, 55},
        {30, 75},
        {35, 86},
        {40, 95},
        {55, 96},
        {60, 97},
        {65, 98},
        {80, 99},
        {85, 100},
    }};
    // The first threshold at or above the raw value decides, so the rows must stay in ascending
    // order: 12 passes 10, stops at 15 and gives 25. Everything up to 10 gives 10, and a value
    // above 85 matches no row and is returned as it is.
    for (const auto& [threshold, percent] : kTable) {
        if (threshold >= raw)
            return percent;
    }
    return raw;
}

std::optional<std::string> ConnectionStateText(uint16_t code)
{
    static constexpr std::array<const char*, 16> kTexts{
        "not connected",
        "join succeeded",
        "join refused",
        "join timeout",
        "authentication succeeded",
        "authentication refused",
        "authentication timeout",
        nullptr,
        "association refused",
        "association timeout",
        "authentication invalid",
        nullptr,
        "start IBSS succeeded",
        "reassociation refused",
        "reassociation timeout",
        "Connected to ",
    };
    // Codes 7 and 11 have no text and are treated like codes past the table.
    if (code >= kTexts.size() || !kTexts[code])
        return std::nullopt;
    return std::string(kTexts[code]);
}

int LinkQualityRing::add(uint8_t sample)
{
    // The lower limit of 32 also means a stored sample is never 0, so 0 can mark an empty slot.
    m_slots[m_index] = std::clamp<uint8_t>(sample, 32, 176);
    m_index = (m_index + 1) % m_slots.size();
    // While the ring is filling, m_index equals the number of samples stored: 10 and 50 are kept
    // as 32 and 50, and 82 / 2 gives 41. Once the last slot is filled m_index wraps to 0, but that
    // slot is then no longer 0, so the division is not reached. The shift by 4 divides by 16 and
    // is tied to a ring of 16 slots.
    const int sum = std::accumulate(m_slots.begin(), m_slots.end(), 0);
    // Until every slot holds a sample, the average is over the samples stored so far.
    if (m_slots.back() == 0)
        return sum / static_cast<int>(m_index);
    return sum >> 4;
}

void LinkQualityRing::reset()
{
    m_slots.fill(0);
    m_index = 0;
}

int LinkQualityPercent(int average, int signal)
{
    // An average of 60 and a signal of 50 give 55 - 5 = 50, shown as 35. With an average of 62 the
    // result is 51, which is past the lowered range and shown as 51.
    const uint32_t q = ((static_cast<uint32_t>(average) + static_cast<uint32_t>(signal)) >> 1) - 5;
    int shown = 0;
    if (q > 100)
        shown = 100;
    else if (q >= 1 && q <= 50)
        shown = static_cast<int>(q) - 15;
    else
        shown = static_cast<int>(q);
    // Below 15 the formula goes negative; a quality below nothing is shown as nothing.
    return std::max(shown, 0);
}

std::string SurveyEntry(const uint8_t* entry)
{
    const auto* ssid = reinterpret_cast<const char*>(entry + 8);
    // The SSID may fill all 32 bytes without a terminating zero, so the length is bounded.
    std::string text(ssid, strnlen(ssid, 32));
    text += '$';
    text += platform::GetU16(entry + 40) == 1 ? "AP" : "IBSS";
    text += '@';
    text += std::to_string(platform::GetU16(entry + 44));
    text += '*';
    const bool privacy = (entry[54] & 0x10) != 0;
    const bool wpa = platform::GetU32(entry + 78) == 0x02F25000;
    // The WPA word counts only when the privacy bit is set. A finished entry looks like
    // "home$AP@6*WEP#55%&" followed by the BSSID.
    text += privacy ? (wpa ? "WPA-PSK(TKIP)" : "WEP") : "None";
    text += '#';
    text += std::to_string(SignalPercent(platform::GetU32(entry + 64)) & 0xff) + "%";
    text += '&';
    text += MacText(entry);
    return text;
}

SurveyFields SplitSurveyEntry(const std::string& entry)
{
    SurveyFields fields;
    // From the last field back to the SSID; a separator that is missing leaves its field empty.
    const std::pair<char, std::string*> tail[] = {{'&', &fields.bssid},   {'#', &fields.signal},
                                                  {'*', &fields.security}, {'@', &fields.channel},
                                                  {'$', &fields.kind}};
    std::string rest = entry;
    for (const auto& [separator, field] : tail) {
        // Searching from the right keeps separators inside an SSID intact: in "a$b$AP@6..." the
        // last '$' starts the kind, and "a$b" is left as the SSID. Each found field is cut off
        // before the next search, so the order of the tail table matters.
        const size_t at = rest.rfind(separator);
        if (at == std::string::npos)
            continue;
        *field = rest.substr(at + 1);
        rest.erase(at);
    }
    fields.ssid = rest;
    return fields;
}

std::vector<std::string> SurveyEntries(const DriverCommandBlock& reply)
{
    // The count comes from the reply, so it is capped before it drives the loop; the entries start
    // after its 4 bytes.
    const uint32_t count = std::min(reply.u32(0), kMaxSurveyEntries);
    std::vector<std::string> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        entries.push_back(SurveyEntry(reply.data() + 4 + i * kScanEntrySize));
    return entries;
}

} // namespace driver
