/*
 * Holds the command codes with their names and permitted directions in one constant table, and
 * offers it whole or by single lookup. Both functions hand out views into that table and copy
 * nothing. The table describes the commands only: nothing here sends them or enforces the query
 * and set flags.
 */
#include "driver/driver_commands.h"

#include <algorithm>
#include <array>

namespace driver {
namespace {

// The size is written out and must match the rows. A row too many does not compile, but a row too
// few leaves a zeroed entry at the end, with code 0 and a null name, which a lookup of code 0
// would find. The two flags are query, then set: CMD_SSID can be both read and written, CMD_RADIO
// only written and CMD_RADIO_STATE only read.
constexpr std::array<CommandInfo, 38> kCatalogue{{
    {CMD_DRIVER_VERSION, "CMD_DRIVER_VERSION", true, false},
    {CMD_FIRMWARE_VERSION, "CMD_FIRMWARE_VERSION", true, false},
    {CMD_HARDWARE_ID, "CMD_HARDWARE_ID", true, false},
    {CMD_EXTERNAL_CONFIG, "CMD_EXTERNAL_CONFIG", false, true},
    {CMD_RADIO, "CMD_RADIO", false, true},
    {CMD_RADIO_STATE, "CMD_RADIO_STATE", true, false},
    {CMD_MAC_ADDRESS, "CMD_MAC_ADDRESS", true, false},
    {CMD_CONNECTION_STATE, "CMD_CONNECTION_STATE", true, false},
    {CMD_CURRENT_BSSID, "CMD_CURRENT_BSSID", true, false},
    {CMD_SSID, "CMD_SSID", true, true},
    {CMD_NETWORK_TYPE, "CMD_NETWORK_TYPE", true, true},
    {CMD_CHANNEL, "CMD_CHANNEL", true, true},
    {CMD_TX_RATE, "CMD_TX_RATE", true, true},
    {CMD_REGION_DOMAIN, "CMD_REGION_DOMAIN", true, false},
    {CMD_WEP_KEY_ERROR, "CMD_WEP_KEY_ERROR", true, false},
    {CMD_PS_MODE, "CMD_PS_MODE", false, true},
    {CMD_PS_LEVEL, "CMD_PS_LEVEL", false, true},
    {CMD_FRAG_THRESHOLD, "CMD_FRAG_THRESHOLD", false, true},
    {CMD_RTS_THRESHOLD, "CMD_RTS_THRESHOLD", false, true},
    {CMD_ATIM_WINDOW, "CMD_ATIM_WINDOW", false, true},
    {CMD_BEACON_INTERVAL, "CMD_BEACON_INTERVAL", false, true},
    {CMD_DATA_RETRY, "CMD_DATA_RETRY", false, true},
    {CMD_RTS_RETRY, "CMD_RTS_RETRY", false, true},
    {CMD_ANTENNA, "CMD_ANTENNA", false, true},
    {CMD_AUTH_ALGORITHM, "CMD_AUTH_ALGORITHM", false, true},
    {CMD_WEP_CONTROL, "CMD_WEP_CONTROL", false, true},
    {CMD_WEP_KEY_ID, "CMD_WEP_KEY_ID", false, true},
    {CMD_KEY_INFO, "CMD_KEY_INFO", false, true},
    {CMD_WEP_KEY1, "CMD_WEP_KEY1", false, true},
    {CMD_WEP_KEY2, "CMD_WEP_KEY2", false, true},
    {CMD_WEP_KEY3, "CMD_WEP_KEY3", false, true},
    {CMD_WEP_KEY4, "CMD_WEP_KEY4", false, true},
    {CMD_LINK_QUALITY, "CMD_LINK_QUALITY", true, false},
    {CMD_APPLY, "CMD_APPLY", false, true},
    {CMD_SCAN_RESULTS, "CMD_SCAN_RESULTS", true, false},
    {CMD_SCAN, "CMD_SCAN", false, true},
    {CMD_WPA_MODE, "CMD_WPA_MODE", false, true},
    {CMD_WPA_PASSPHRASE, "CMD_WPA_PASSPHRASE", false, true},
}};

} // namespace

std::span<const CommandInfo> CommandCatalogue()
{
    // The span points at static storage, so it stays valid for the life of the program.
    return kCatalogue;
}

const CommandInfo* FindCommand(uint32_t code)
{
    // A linear search that does not rely on the rows being in code order; if a code stood there
    // twice, the first row would win.
    const auto it = std::find_if(kCatalogue.begin(), kCatalogue.end(),
                                 [code](const CommandInfo& info) { return info.code == code; });
    // Null for an unknown code, so the caller checks before using it. The pointer leads into the
    // table and is not to be freed.
    return it == kCatalogue.end() ? nullptr : &*it;
}

} // namespace driver
