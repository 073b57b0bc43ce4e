/*
 * Sends one adapter settings record to the driver as a fixed run of set commands, closed by
 * CMD_APPLY. DownloadSettings reopens the adapter, sends the SSID and then walks kSteps, with the
 * two WPA commands slipped in for a WPA profile. One block serves the whole run, so bytes that a
 * command does not overwrite may travel with the next. The power level text comes from the active
 * profile in the store, not from the record.
 */
#include "profiles/settings_download.h"

#include "driver/driver_channel.h"
#include "driver/driver_commands.h"
#include "profiles/profile_store.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace profiles {
namespace {

using namespace driver;

// One command of the download, in the driver's order: a 16-bit field or a key.
struct DownloadStep
{
    uint32_t code;
    // One of number and key is null in each row of kSteps; DownloadSettings reads number whenever
    // key is null.
    uint16_t AdapterSettings::*number;
    KeyBytes AdapterSettings::*key;
};

// The order is the sending order. CMD_WEP_CONTROL has to stay in the table and stay last: its step
// triggers DownloadWpa, and CMD_APPLY goes out with the block it leaves.
constexpr DownloadStep kSteps[] = {
    {CMD_NETWORK_TYPE, &AdapterSettings::NetworkType, nullptr},
    {CMD_CHANNEL, &AdapterSettings::Channel, nullptr},
    {CMD_TX_RATE, &AdapterSettings::TxRate, nullptr},
    {CMD_FRAG_THRESHOLD, &AdapterSettings::FragThreshold, nullptr},
    {CMD_RTS_THRESHOLD, &AdapterSettings::RTSThreshold, nullptr},
    {CMD_ATIM_WINDOW, &AdapterSettings::AtimWindow, nullptr},
    {CMD_BEACON_INTERVAL, &AdapterSettings::BeaconInterval, nullptr},
    {CMD_DATA_RETRY, &AdapterSettings::DataRetry, nullptr},
    {CMD_RTS_RETRY, &AdapterSettings::RtsRetry, nullptr},
    {CMD_ANTENNA, &AdapterSettings::AntennaDvsity, nullptr},
    {CMD_AUTH_ALGORITHM, &AdapterSettings::AuthAlgorithm, nullptr},
    {CMD_KEY_INFO, &AdapterSettings::KeyInfo, nullptr},
    {CMD_WEP_KEY1, nullptr, &AdapterSettings::Key1},
    {CMD_WEP_KEY2, nullptr, &AdapterSettings::Key2},
    {CMD_WEP_KEY3, nullptr, &AdapterSettings::Key3},
    {CMD_WEP_KEY4, nullptr, &AdapterSettings::Key4},
    {CMD_PS_MODE, &AdapterSettings::PSMode, nullptr},
    {CMD_PS_LEVEL, &AdapterSettings::PSLevel, nullptr},
    {CMD_WEP_KEY_ID, &AdapterSettings::WepKeyID, nullptr},
    {CMD_WEP_CONTROL, &AdapterSettings::WepControl, nullptr},
};

// Bytes and a terminating zero, counted in `length`; never more than the block's data holds.
void SetBytes(DriverCommandBlock& block, uint32_t code, const uint8_t* bytes, size_t size)
{
    // One byte is kept back for the terminating zero written below.
    size = std::min<size_t>(size, kBlockDataSize - 1);
    block.setCode(code);
    // Four bytes go out with length 5, and empty input with length 1 and a lone zero.
    block.setLength(static_cast<uint32_t>(size + 1));
    // An empty container's data() may be null, which memcpy must not be given even for a size of
    // 0.
    if (size > 0)
        std::memcpy(block.data(), bytes, size);
    block.data()[size] = 0;
    Exchange(IOCTL_SET, block);
}

// A WPA profile's two commands, beyond the catalogue, just before CMD_WEP_CONTROL. The passphrase's bytes
// are wiped from the block at once, so that no later command carries them.
void DownloadWpa(DriverCommandBlock& block, const AdapterSettings& record)
{
    SetU16(block, CMD_WPA_MODE, record.WpaMode);
    SetBytes(block, CMD_WPA_PASSPHRASE, record.WpaPassphrase.data(), record.WpaPassphrase.size());
    // Covers the text and its terminator, 11 bytes for a passphrase of 10, with the same upper
    // limit as the copy in SetBytes.
    std::memset(block.data(), 0, std::min<size_t>(record.WpaPassphrase.size() + 1, kBlockDataSize));
}

} // namespace

std::optional<std::string> PowerLevelText(int level)
{
    static constexpr std::array<const char*, 6> kTexts{"1 mw", "5 mw", "20 mw", "30 mw", "50 mw", "100 mw"};
    // Levels 0 to 5 have a text: 2 gives "20 mw", while -1 and 6 give nothing.
    if (level < 0 || level >= static_cast<int>(kTexts.size()))
        return std::nullopt;
    return std::string(kTexts[static_cast<size_t>(level)]);
}

std::optional<std::string> ActivePowerLevelText()
{
    const std::string section = ProfileSection(GetProfileString("Profile", "ActiveProfile", ""));
    // A missing level reads as 0 and so shows as "1 mw".
    return PowerLevelText(GetProfileInt(section, "PowerLevel", 0));
}

DownloadResult DownloadSettings(const AdapterSettings& record)
{
    DownloadResult result;
    // Without an adapter nothing is sent, and the result keeps sent false and no power text.
    if (!ReopenAdapter())
        return result;
    result.powerLevelText = ActivePowerLevelText();

    DriverCommandBlock block;
    SetBytes(block, CMD_SSID, reinterpret_cast<const uint8_t*>(record.SSID.data()), record.SSID.size());
    for (const DownloadStep& step : kSteps) {
        // Checked inside the loop so that the WPA commands follow CMD_WEP_KEY_ID; this step's own
        // command is still sent after them.
        if (step.code == CMD_WEP_CONTROL && record.WpaMode != 0)
            DownloadWpa(block, record);
        if (step.key) {
            const KeyBytes& key = record.*step.key;
            SetBytes(block, step.code, key.data(), key.size());
        } else {
            SetU16(block, step.code, record.*step.number);
        }
    }
    // CMD_APPLY goes out in the block exactly as CMD_WEP_CONTROL left it.
    block.setCode(CMD_APPLY);
    Exchange(IOCTL_SET, block);
    // Tells that the commands were issued, not that the driver accepted them.
    result.sent = true;
    return result;
}

} // namespace profiles
