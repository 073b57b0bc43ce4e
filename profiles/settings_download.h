#pragma once
// Sends the adapter settings record to the running driver, field by field, and makes it take them.

#include "profiles/adapter_settings.h"

#include <optional>
#include <string>

namespace profiles {

struct DownloadResult
{
    bool sent = false;
    // The active profile's transmit power as the Status page shows it, when its level is one it names.
    std::optional<std::string> powerLevelText;
};

DownloadResult DownloadSettings(const profiles::AdapterSettings& record);
std::optional<std::string> PowerLevelText(int level);
// The active profile's transmit power as the Status page shows it, when its level is one it names.
std::optional<std::string> ActivePowerLevelText();

} // namespace profiles
