/*
 * Converts NetworkManager's values into the codes, samples and byte layouts of the driver's
 * replies, and parses a few texts. The functions keep no state, and input they do not recognise
 * gives a default, zeros or nullopt. State, failure reason and rate go through small tables
 * searched by exact match. The signal and quality samples are found by trying each candidate
 * against the percentage that the status logic computes from it, and ScanEntry puts several of
 * these conversions together into one record.
 */
#include "nm/mapping/value_mapping.h"

#include "driver/channel_regions.h"
#include "driver/status_logic.h"
#include "driver/survey_network.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace nm {

namespace {

// One row of an exact-match table, so the order of the rows has no meaning as long as no state
// appears twice.
struct StateRow
{
    uint32_t deviceState;
    uint16_t code;
};
// The device's state on the way to a network, as the nearest connection state code.
constexpr StateRow kStateRows[] = {
    {kDeviceActivated, 15},  // connected
    {kDevicePrepare, 1},     // join succeeded: on its way to the network
    {kDeviceConfig, 4},      // authentication succeeded: associating and authenticating
    {kDeviceNeedAuth, 4},    // the same, waiting for its secrets
    {kDeviceIpConfig, 7},    // associated, not yet connected: the status text stays as it was
    {kDeviceIpCheck, 7},     //
    {kDeviceSecondaries, 7}, //
};

// Consulted only for a failed device; in the other states the reason has no influence on the code.
struct ReasonRow
{
    uint32_t reason;
    uint16_t code;
};
// A failed device, by the reason of its failure.
constexpr ReasonRow kFailureRows[] = {
    {kReasonNoSecrets, 10},              // authentication invalid
    {kReasonSupplicantConfigFailed, 10}, // authentication invalid
    {kReasonSupplicantDisconnect, 8},    // association refused
    {kReasonSupplicantTimeout, 9},       // association timeout
    {kReasonSsidNotFound, 3},            // join timeout: the network did not answer
    {kReasonIpConfigUnavailable, 6},     // authentication timeout: joined, but no address came
    {kReasonIpConfigExpired, 6},         //
};
// For a failure whose reason has no row above.
constexpr uint16_t kOtherFailure = 2; // join refused

struct RateRow
{
    uint32_t kilobitsPerSecond;
    uint16_t code;
};
constexpr RateRow kRateRows[] = {{1000, 1}, {2000, 2}, {5500, 4}, {11000, 8}};
// The sum of the four rate codes, 1 + 2 + 4 + 8.
constexpr uint16_t kAutomaticRate = 15;

// Any other region code: FCC/IC's channels, which every region allows.
constexpr driver::RegionChannels kOtherRegionChannels = {1, 11, 6};

} // namespace

// A failed device is handled first because kStateRows has no row for it: without this branch it
// would end at 0 and look merely disconnected.
uint16_t ConnectionStateCode(uint32_t deviceState, uint32_t reason)
{
    if (deviceState == kDeviceFailed) {
        for (const ReasonRow& row : kFailureRows) {
            if (row.reason == reason)
                return row.code;
        }
        return kOtherFailure;
    }
    for (const StateRow& row : kStateRows) {
        if (row.deviceState == deviceState)
            return row.code;
    }
    return 0; // disconnected, unavailable, unmanaged, deactivating, unknown
}

uint16_t ChannelFromFrequency(uint32_t f)
{
    // Channel 14 lies off the 5 MHz grid of the others: (2484 - 2407) / 5 would not come out even.
    if (f == 2484)
        return 14;
    // 2437 gives (2437 - 2407) / 5 = 6. A frequency between two channels, such as 2439, leaves a
    // remainder and ends at 0.
    if (f >= 2412 && f <= 2472 && (f - 2407) % 5 == 0)
        return static_cast<uint16_t>((f - 2407) / 5);
    // 5180 gives (5180 - 5000) / 5 = 36; the bounds correspond to channels 32 and 177.
    if (f >= 5160 && f <= 5885 && f % 5 == 0)
        return static_cast<uint16_t>((f - 5000) / 5);
    return 0;
}

bool ChannelOfRegion(uint16_t channel, uint16_t region)
{
    const driver::RegionChannels range = driver::ChannelsOfRegion(region).value_or(kOtherRegionChannels);
    // Both ends belong to the range: with the fallback range, 11 is allowed and 12 is not. Channel
    // 0 is below it.
    return channel >= range.first && channel <= range.last;
}

bool ScanWanted(int64_t lastScanMs, int64_t nowMs)
{
    // A negative time means no scan yet. A scan exactly 5000 ms old is no longer recent, so
    // another is wanted.
    return lastScanMs < 0 || nowMs - lastScanMs >= kScanRestMs;
}

uint16_t NetworkTypeFromMode(uint32_t mode)
{
    // An unknown mode also ends as 1; Query looks for that case before it calls this.
    return mode == kModeAdhoc ? 0 : 1;
}

uint16_t RateCode(uint32_t kbps)
{
    // Exact matches only: 5500 gives 4, while 54000 or 0 falls through to automatic.
    for (const RateRow& row : kRateRows) {
        if (row.kilobitsPerSecond == kbps)
            return row.code;
    }
    return kAutomaticRate;
}

// Inverts SignalPercent by trying the raw samples 0 to 100. The strict comparison keeps the lowest
// of several equally near samples. The target is held in a signed type so that the differences can
// go below zero.
uint8_t SignalSample(uint32_t strength)
{
    const int64_t wanted = std::min<uint32_t>(strength, 100);
    uint8_t best = 0;
    for (int raw = 0; raw <= 100; ++raw) {
        if (std::llabs(driver::SignalPercent(raw) - wanted) <
            std::llabs(driver::SignalPercent(best) - wanted))
            best = static_cast<uint8_t>(raw);
    }
    return best;
}

// The same search as in SignalSample, over the quality samples. The percentage depends on both
// samples, so the result fits only the signal sample passed in, which has to be the one sent along
// with it.
uint8_t LinkQualitySample(uint32_t strength, uint8_t signalSample)
{
    const int wanted = static_cast<int>(std::min<uint32_t>(strength, 100));
    // The utility clamps every sample into 32..176 before it averages them.
    int best = 32;
    for (int sample = 32; sample <= 176; ++sample) {
        if (std::abs(driver::LinkQualityPercent(sample, signalSample) - wanted) <
            std::abs(driver::LinkQualityPercent(best, signalSample) - wanted))
            best = sample;
    }
    return static_cast<uint8_t>(best);
}

std::optional<std::array<uint8_t, 6>> ParseHwAddress(const std::string& text)
{
    std::array<uint8_t, 6> mac{};
    if (text.size() != 17)
        return std::nullopt;
    // Pair i starts at character 3 * i, and its colon follows at 3 * i + 2; the last pair has
    // none, hence i < 5. The casts are needed because isxdigit is undefined for a negative char.
    for (size_t i = 0; i < 6; ++i) {
        const char high = text[3 * i];
        const char low = text[3 * i + 1];
        if (!std::isxdigit(static_cast<unsigned char>(high)) ||
            !std::isxdigit(static_cast<unsigned char>(low)) || (i < 5 && text[3 * i + 2] != ':'))
            return std::nullopt;
        const char digits[3] = {high, low, 0};
        mac[i] = static_cast<uint8_t>(std::strtoul(digits, nullptr, 16));
    }
    return mac;
}

std::array<uint8_t, 6> DeviceMac(const WifiDevice& device)
{
    if (auto mac = ParseHwAddress(device.hwAddress))
        return *mac;
    // Six zero bytes when neither text is an address.
    return ParseHwAddress(device.permHwAddress).value_or(std::array<uint8_t, 6>{});
}

std::array<uint8_t, 2> RadioStateBytes(bool wirelessEnabled, bool wirelessHardwareEnabled)
{
    // With Wi-Fi enabled but held off by the hardware switch the bytes are {0, 1}; with the switch
    // on and Wi-Fi disabled they are {0, 0}.
    return {static_cast<uint8_t>(wirelessEnabled && wirelessHardwareEnabled ? 1 : 0),
            static_cast<uint8_t>(wirelessHardwareEnabled ? 0 : 1)};
}

bool RequiresWpa(const AccessPoint& ap)
{
    constexpr uint32_t keyMgmt = kKeyMgmtPsk | kKeyMgmt8021x | kKeyMgmtSae;
    // Ciphers alone do not count, only the key management bits, and one in either set of flags is
    // enough.
    return ((ap.wpaFlags | ap.rsnFlags) & keyMgmt) != 0;
}

uint8_t RsnKeyManagement(const AccessPoint& ap)
{
    // Both bits are set for a network that offers WPA2 and WPA3 together. The WPA flags are left
    // out on purpose, as this describes RSN.
    return static_cast<uint8_t>(((ap.rsnFlags & kKeyMgmtPsk) != 0 ? driver::kRsnPsk : 0) |
                                ((ap.rsnFlags & kKeyMgmtSae) != 0 ? driver::kRsnSae : 0));
}

std::array<uint8_t, 200> ScanEntry(const AccessPoint& ap)
{
    // Starts as zeros, so a short SSID is padded up to byte 39 and the bytes not written below
    // stay 0. An address that cannot be parsed leaves the BSSID zero as well.
    std::array<uint8_t, 200> entry{};
    const auto bssid = ParseHwAddress(ap.hwAddress).value_or(std::array<uint8_t, 6>{});
    std::copy(bssid.begin(), bssid.end(), entry.begin());
    std::copy_n(ap.ssid.begin(), std::min(ap.ssid.size(), kMaxSsidBytes), entry.begin() + 8);
    platform::PutU16(entry.data() + 40, ap.mode == kModeAdhoc ? 2 : 1);
    platform::PutU16(entry.data() + 44, ChannelFromFrequency(ap.frequency));
    const bool wpa = RequiresWpa(ap);
    // A WPA network gets the privacy bit even when its access point does not set the privacy flag.
    entry[54] = (ap.flags & kApPrivacy) != 0 || wpa ? 0x10 : 0;
    platform::PutU32(entry.data() + 64, SignalSample(ap.strength));
    if (wpa) {
        const uint8_t marker[] = {0x00, 0x50, 0xf2, 0x02};
        std::memcpy(entry.data() + 78, marker, sizeof marker);
    }
    driver::PutScanEntryRsn(entry.data(), RsnKeyManagement(ap));
    return entry;
}

std::array<uint32_t, 4> VersionNumbers(const std::string& text)
{
    std::array<uint32_t, 4> numbers{};
    size_t found = 0;
    // The header has no step because both branches move i themselves, one past a single character,
    // the other past a whole number. "5.15.0-91" gives 5, 15, 0 and 91, and a fifth number would
    // be ignored.
    for (size_t i = 0; i < text.size() && found < numbers.size();) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        uint64_t value = 0;
        // Capped after each digit, so the value never exceeds 32 bits before it is multiplied by
        // 10 and a number of any length cannot overflow the 64-bit type.
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
            value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[i] - '0'), UINT32_MAX);
        numbers[found++] = static_cast<uint32_t>(value);
    }
    return numbers;
}

std::array<uint16_t, 4> DriverVersionWords(const std::string& text)
{
    const auto numbers = VersionNumbers(text);
    std::array<uint16_t, 4> words{};
    for (size_t i = 0; i < 4; ++i) {
        uint32_t value = std::min<uint32_t>(numbers[i], 9999);
        uint16_t bcd = 0;
        // Takes the decimal digits from the lowest up, four bits each: 15 becomes 0x15. Four
        // digits fill the word, which is why the number is capped at 9999 first.
        for (int shift = 0; shift < 16; shift += 4, value /= 10)
            bcd = static_cast<uint16_t>(bcd | ((value % 10) << shift));
        words[3 - i] = bcd;
    }
    return words;
}

std::array<uint8_t, 4> FirmwareVersionBytes(const std::string& text)
{
    const auto numbers = VersionNumbers(text);
    std::array<uint8_t, 4> bytes{};
    for (size_t i = 0; i < 4; ++i)
        bytes[3 - i] = static_cast<uint8_t>(std::min<uint32_t>(numbers[i], 255));
    return bytes;
}

std::optional<uint16_t> ParseRegion(const std::string& text)
{
    // strtoul would accept a sign or leading blanks, so digits are demanded first. Five digits
    // cannot overflow unsigned long, but 99999 still passes and is turned away by the range check.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        return std::nullopt;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value > 0xffff)
        return std::nullopt;
    return static_cast<uint16_t>(value);
}

} // namespace nm
