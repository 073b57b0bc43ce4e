#include "res/string_table.h"

#include <array>
#include <utility>

namespace res {

const char* StringTable(int id)
{
    static constexpr std::array<std::pair<int, const char*>, 6> kStrings{{
        {IDS_SOCKETS_INIT_FAILED, "Windows sockets initialization failed.\n"},
        {IDS_TIP_CONNECTED, "Connected to "},
        {IDS_TIP_NOT_CONNECTED, "Not Connected"},
        {IDS_ABOUTBOX, "Always on &Top"},
        {IDS_TIP_DEVICE_REMOVED, "Device Removed"},
        {IDS_TIP_WEP_KEY_ERROR, "WEP KEY ERROR"},
    }};
    for (const auto& [key, text] : kStrings) {
        if (key == id)
            return text;
    }
    return "";
}

} // namespace res
