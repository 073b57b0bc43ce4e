/*
 * Finds the program's fixed texts by number, scanning a constant table from the top. The pointers
 * returned refer to string literals, so they stay valid for the whole run and must not be freed.
 */
#include "res/string_table.h"

#include <array>
#include <utility>

namespace res {

const char* StringTable(int id)
{
    // The size has to match the rows: a twentieth row does not compile, while a larger size
    // without a row adds an entry of id 0 with a null text.
    static constexpr std::array<std::pair<int, const char*>, 19> kStrings{{
        {IDS_SOCKETS_INIT_FAILED, "Windows sockets initialization failed.\n"},
        {IDS_TIP_CONNECTED, "Connected to "},
        {IDS_TIP_NOT_CONNECTED, "Not Connected"},
        {IDS_ABOUTBOX, "Always on &Top"},
        {IDS_TIP_DEVICE_REMOVED, "Device Removed"},
        {IDS_TIP_WEP_KEY_ERROR, "WEP KEY ERROR"},
        {IDS_HISTORY_LINK_QUALITY, "Link Quality"},
        {IDS_HISTORY_SIGNAL, "Signal Strength"},
        {IDS_NOTICE_CONNECTED, "Connected to %1"},
        {IDS_NOTICE_CONNECTED_BODY, "The wireless adapter joined the network."},
        {IDS_NOTICE_DISCONNECTED, "Disconnected from %1"},
        {IDS_NOTICE_DISCONNECTED_BODY, "The wireless adapter lost the connection."},
        {IDS_NOTICE_WEP_KEY_ERROR, "WEP key error on %1"},
        {IDS_NOTICE_WEP_KEY_ERROR_BODY,
         "The network refused the WEP key: check the keys of the active profile."},
        {IDS_NOTICE_REMOVED_BODY, "The wireless adapter was removed."},
        {IDS_NOTICE_RADIO_OFF_BODY, "The wireless adapter's radio was switched off."},
        {IDS_TIP_WPA_KEY_ERROR, "WPA PASSPHRASE ERROR"},
        {IDS_NOTICE_WPA_KEY_ERROR, "WPA passphrase error on %1"},
        {IDS_NOTICE_WPA_KEY_ERROR_BODY,
         "The network refused the WPA passphrase: check the passphrase of the active profile."},
    }};
    // Texts with %1 come back with the marker still in them, for the caller to fill in.
    for (const auto& [key, text] : kStrings) {
        if (key == id)
            return text;
    }
    // An unknown id gives an empty text, not null.
    return "";
}

} // namespace res
