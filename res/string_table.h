#pragma once
// The string table.

namespace res {

constexpr int IDS_SOCKETS_INIT_FAILED = 1;
constexpr int IDS_TIP_CONNECTED = 102;
constexpr int IDS_TIP_NOT_CONNECTED = 103;
constexpr int IDS_ABOUTBOX = 104;
constexpr int IDS_TIP_DEVICE_REMOVED = 105;
constexpr int IDS_TIP_WEP_KEY_ERROR = 106;
// The Status page's history: the names of its lines.
constexpr int IDS_HISTORY_LINK_QUALITY = 200;
constexpr int IDS_HISTORY_SIGNAL = 201;
// Notices of connection changes: a summary naming the network, and a line that says more.
constexpr int IDS_NOTICE_CONNECTED = 210;
constexpr int IDS_NOTICE_CONNECTED_BODY = 211;
constexpr int IDS_NOTICE_DISCONNECTED = 212;
constexpr int IDS_NOTICE_DISCONNECTED_BODY = 213;
constexpr int IDS_NOTICE_WEP_KEY_ERROR = 214;
constexpr int IDS_NOTICE_WEP_KEY_ERROR_BODY = 215;
constexpr int IDS_NOTICE_REMOVED_BODY = 216;
constexpr int IDS_NOTICE_RADIO_OFF_BODY = 217;
// A WPA passphrase refused: the tip of the key error state and its notice.
constexpr int IDS_TIP_WPA_KEY_ERROR = 218;
constexpr int IDS_NOTICE_WPA_KEY_ERROR = 219;
constexpr int IDS_NOTICE_WPA_KEY_ERROR_BODY = 220;

// The text of a string id; an empty text for an id the table does not hold.
const char* StringTable(int id);

} // namespace res
