#pragma once
// The string table.

namespace res {

constexpr int IDS_SOCKETS_INIT_FAILED = 1;
constexpr int IDS_TIP_CONNECTED = 102;
constexpr int IDS_TIP_NOT_CONNECTED = 103;
constexpr int IDS_ABOUTBOX = 104;
constexpr int IDS_TIP_DEVICE_REMOVED = 105;
constexpr int IDS_TIP_WEP_KEY_ERROR = 106;

// The text of a string id; an empty text for an id the table does not hold.
const char* StringTable(int id);

} // namespace res
