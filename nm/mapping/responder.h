#pragma once
// The command catalogue answered from NetworkManager's state as k9172nm keeps it: every query at once from
// the snapshot, every Set kept, and CMD_APPLY, CMD_SCAN and CMD_RADIO turned into actions that the D-Bus
// client starts afterwards.

#include "driverside/startup_parameters.h"
#include "nm/mapping/nm_values.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace nm {

// What the driver keeps of the utility's commands.
struct DriverSide
{
    driverside::DriverParameters collected; // every Set since the start, over the start-up parameters
    driverside::DriverParameters applied;   // as the last CMD_APPLY took them
    uint16_t externalConfig = 0;
    uint16_t region = 1;
    // The state code of a join that k9172nm refused itself or NetworkManager refused at once, shown until the
    // next apply or the device's next activation.
    std::optional<uint16_t> refusedState;
    // The last connection k9172nm activated carried a WEP key or a WPA passphrase (CarriesKey), and
    // NetworkManager has since failed it or asked for secrets: the adapter reports a WEP key error while
    // associated, as the chip does.
    bool activatedWithWep = false;
    bool wepKeyError = false;
    uint32_t deviceState = kDeviceUnknown; // the device's state as last noted
};

enum class Action { Apply, Scan, RadioOn, RadioOff };

// One exchange on the block in place; false for a failed one. Actions to start are appended to actions.
bool Answer(const NmSnapshot& snapshot, DriverSide& side, uint32_t control, uint8_t* block,
            std::vector<Action>* actions);

// Follows a change of the device's state: a refused join's state gives way once a new activation starts;
// a WEP key error once the WEP connection k9172nm activated fails
// or needs secrets; none once it is activated, and none for the failures of later connections.
void NoteDeviceState(DriverSide& side, uint32_t state, uint32_t reason);

// The access point the device is associated with, if the snapshot holds it.
const AccessPoint* ActiveAccessPoint(const NmSnapshot& snapshot);

// NetworkManager's state as JSON for `k9172nm status`: SSIDs as hexadecimal bytes and as text.
nlohmann::json DescribeSnapshot(const NmSnapshot& snapshot);

// The kept values as JSON, the WEP keys as "<hidden>".
nlohmann::json DescribeDriverSide(const DriverSide& side);

} // namespace nm
