/*
 * Answers one driver command at a time from a snapshot of NetworkManager's state and the values
 * kept in DriverSide, without calling NetworkManager itself. Answer checks the request and hands
 * it to Query, which writes the reply into the same block, or to Set, which changes DriverSide and
 * appends the work to be started to actions. NoteDeviceState works from the other side: it turns
 * changes of the device's state into the refused state and the key error, which Query reports
 * ahead of the device's own state. The two Describe functions render the same data as JSON.
 */
#include "nm/mapping/responder.h"

#include "driver/driver_commands.h"
#include "driverside/command_decoding.h"
#include "nm/mapping/value_mapping.h"
#include "platform/byte_order.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>

namespace nm {
namespace {

using namespace driver;
using platform::PutU16;
using platform::PutU32;

constexpr uint32_t kDataSize = 3204;
// A four-byte count comes before the entries of 200 bytes each, so (3204 - 4) / 200 = 16 of them
// fit.
constexpr size_t kMaxScanEntries = (kDataSize - 4) / 200;

// One form for every SSID in `k9172nm status`: its bytes as hexadecimal, and as text.
nlohmann::json SsidJson(const std::vector<uint8_t>& bytes)
{
    // An SSID is raw bytes and need not be valid UTF-8, so the hexadecimal form is the exact one.
    // nlohmann's dump() throws on invalid UTF-8 in the text unless it is given another error
    // handler.
    return nlohmann::json{{"hex", platform::ToHex(bytes.data(), bytes.size())},
                          {"text", std::string(bytes.begin(), bytes.end())}};
}

// The block starts with the command code, then a length at byte 4, then the data at byte 8. The
// device is dereferenced unchecked: Answer has made sure that there is one.
bool Query(const NmSnapshot& snapshot, const DriverSide& side, uint32_t code, uint8_t* block)
{
    uint8_t* data = block + 8;
    const WifiDevice& device = *snapshot.device;
    // Null while no access point is known for the device; the cases below then fall back to the
    // applied values or to zeros.
    const AccessPoint* ap = ActiveAccessPoint(snapshot);
    switch (code) {
    case CMD_DRIVER_VERSION: {
        const auto words = DriverVersionWords(device.driverVersion);
        for (size_t i = 0; i < 4; ++i)
            PutU16(data + 2 * i, words[i]);
        return true;
    }
    case CMD_FIRMWARE_VERSION: {
        const auto bytes = FirmwareVersionBytes(device.firmwareVersion);
        std::copy(bytes.begin(), bytes.end(), data);
        return true;
    }
    case CMD_HARDWARE_ID:
        PutU32(data, kHardwareId);
        return true;
    case CMD_RADIO_STATE: {
        const auto bytes = RadioStateBytes(snapshot.wirelessEnabled, snapshot.wirelessHardwareEnabled);
        data[0] = bytes[0];
        data[1] = bytes[1];
        return true;
    }
    case CMD_MAC_ADDRESS: {
        const auto mac = DeviceMac(device);
        std::copy(mac.begin(), mac.end(), data);
        return true;
    }
    // The order decides what is shown: a refused join hides a key error, and both hide the
    // device's own state. With a key error the code is 15, the one ConnectionStateCode gives for
    // an activated device, and CMD_WEP_KEY_ERROR carries the error itself.
    case CMD_CONNECTION_STATE:
        if (side.refusedState)
            PutU16(data, *side.refusedState);
        else if (side.wepKeyError)
            PutU16(data, 15);
        else
            PutU16(data, ConnectionStateCode(device.state, device.stateReason));
        return true;
    case CMD_CURRENT_BSSID: {
        std::memset(data, 0, 6);
        if (ap) {
            const auto bssid = ParseHwAddress(ap->hwAddress).value_or(std::array<uint8_t, 6>{});
            std::copy(bssid.begin(), bssid.end(), data);
        }
        return true;
    }
    // Without an access point the reply is the SSID of the last apply. Just the SSID's own bytes
    // are written, so its length at block + 4 tells where it ends; 32 bytes is the most it can be.
    case CMD_SSID: {
        std::vector<uint8_t> ssid =
            ap ? ap->ssid : std::vector<uint8_t>(side.applied.ssid.begin(), side.applied.ssid.end());
        ssid.resize(std::min(ssid.size(), kMaxSsidBytes));
        std::copy(ssid.begin(), ssid.end(), data);
        PutU32(block + 4, static_cast<uint32_t>(ssid.size()));
        return true;
    }
    // An unknown mode says nothing of the network, so the type last applied is reported instead;
    // NetworkTypeFromMode alone would turn it into 1.
    case CMD_NETWORK_TYPE:
        PutU16(data,
               device.mode == kModeUnknown ? side.applied.networkType : NetworkTypeFromMode(device.mode));
        return true;
    case CMD_CHANNEL: {
        const uint16_t channel = ap ? ChannelFromFrequency(ap->frequency) : 0;
        // The applied channel stands in only when there is no access point. With one whose
        // frequency maps to no channel, the reply is 0.
        PutU16(data, channel != 0 || ap ? channel : side.applied.channel);
        return true;
    }
    case CMD_TX_RATE:
        PutU16(data, RateCode(device.bitrate));
        return true;
    case CMD_REGION_DOMAIN:
        PutU16(data, side.region);
        return true;
    case CMD_WEP_KEY_ERROR:
        data[0] = side.wepKeyError ? 1 : 0;
        return true;
    case CMD_LINK_QUALITY:
        std::memset(data, 0, 8);
        if (ap) {
            // The signal sample comes first because the quality sample is chosen to fit it; the
            // two have to be sent as a pair. Quality goes to byte 0 and signal to bytes 4 to 7,
            // and all stay zero without an access point.
            const uint8_t signal = SignalSample(ap->strength);
            data[0] = LinkQualitySample(ap->strength, signal);
            PutU32(data + 4, signal);
        }
        return true;
    case CMD_SCAN_RESULTS: {
        // Pointers into the snapshot, to avoid copying the access points; the snapshot is const
        // here, so they hold until the reply is written. An access point whose properties have not
        // been read yet is left out.
        std::vector<const AccessPoint*> found;
        for (const ListedAccessPoint& listed : device.accessPoints) {
            if (listed.properties)
                found.push_back(&*listed.properties);
        }
        // The strongest first, so that the list's fifteen are the networks most worth joining.
        std::stable_sort(found.begin(), found.end(), [](const AccessPoint* a, const AccessPoint* b) {
            // Being stable, the sort keeps access points of equal strength in the device's order,
            // so they do not change places between two queries of the same snapshot.
            return a->strength > b->strength;
        });
        // The count is of the access points found, not of the entries that fit: with 20 found it
        // says 20, and the 16 strongest follow.
        PutU32(data, static_cast<uint32_t>(found.size()));
        // The last entry that fits has index 15: it starts at 4 + 15 * 200 = 3004 and ends at
        // 3204, the end of the data.
        for (size_t i = 0; i < std::min(found.size(), kMaxScanEntries); ++i) {
            const auto entry = ScanEntry(*found[i]);
            std::copy(entry.begin(), entry.end(), data + 4 + i * entry.size());
        }
        return true;
    }
    default:
        return false;
    }
}

// Takes a command in two steps: StoreParameter first, whose result is final when it gives one,
// then the commands with an effect beyond a stored value. Work for NetworkManager is appended to
// actions, so a true result means that the command was taken, not that the work has succeeded.
bool Set(const NmSnapshot& snapshot, DriverSide& side, uint32_t code, uint8_t* block,
         std::vector<Action>* actions)
{
    const uint8_t* data = block + 8;
    if (const auto stored = driverside::StoreParameter(side.collected, block))
        return *stored;
    switch (code) {
    case CMD_EXTERNAL_CONFIG:
        // Kept only: NetworkManager stays in charge either way, and 1 never drops the connection.
        side.externalConfig = platform::GetU16(data);
        return true;
    // Both refusals come before any change, so a radio command that fails leaves the kept errors
    // as they were and starts nothing.
    case CMD_RADIO: {
        const bool on = platform::GetU16(data) != 0;
        // The hardware switch holds the radio off: NetworkManager would refuse, so the command fails now.
        if (on && !snapshot.wirelessHardwareEnabled)
            return false;
        // NetworkManager has said that this user may not switch Wi-Fi: it would refuse, so the command fails
        // now.
        if (snapshot.radioPermission == "no" && on != snapshot.wirelessEnabled)
            return false;
        // Switching off ends whatever join the errors belonged to. They are cleared even when the
        // radio is off already.
        if (!on) {
            side.wepKeyError = false;
            side.refusedState.reset();
        }
        // A command that asks for the state the radio already has succeeds without an action.
        if (on != snapshot.wirelessEnabled)
            actions->push_back(on ? Action::RadioOn : Action::RadioOff);
        return true;
    }
    case CMD_APPLY:
        // Copied before ForgetApplyOnlyValues runs, so that applied still holds the values which
        // collected then loses.
        side.applied = side.collected;
        driverside::ForgetApplyOnlyValues(side.collected);
        side.refusedState.reset();
        side.wepKeyError = false;
        // The earlier connection no longer counts: while this is false, NoteDeviceState raises no
        // key error, so a late failure of the old join is not blamed on the new one.
        side.activatedWithWep = false;
        actions->push_back(Action::Apply);
        return true;
    // Fails while either switch holds the radio off. Whether the last scan is recent enough to
    // skip a new one is decided later, in NmClient::requestScan.
    case CMD_SCAN:
        if (!snapshot.wirelessEnabled || !snapshot.wirelessHardwareEnabled)
            return false;
        actions->push_back(Action::Scan);
        return true;
    default:
        return false;
    }
}

} // namespace

// Prefers the access point the device itself names. While it names none, the active connection's
// specific object is looked up instead. Callers have to expect null.
const AccessPoint* ActiveAccessPoint(const NmSnapshot& snapshot)
{
    if (!snapshot.device)
        return nullptr;
    const WifiDevice& device = *snapshot.device;
    return FindAccessPoint(device, device.activeAccessPoint.empty() ? device.active.specificObject
                                                                    : device.activeAccessPoint);
}

// Without NetworkManager or a device every command fails and nothing is changed. AcceptedRequest
// sees the block before its code is read, and what passes and is not a query goes to Set.
bool Answer(const NmSnapshot& snapshot, DriverSide& side, uint32_t control, uint8_t* block,
            std::vector<Action>* actions)
{
    if (!snapshot.present || !snapshot.device || !driverside::AcceptedRequest(control, block))
        return false;
    const uint32_t code = platform::GetU32(block);
    return control == IOCTL_QUERY ? Query(snapshot, side, code, block)
                                  : Set(snapshot, side, code, block, actions);
}

void NoteDeviceState(DriverSide& side, uint32_t state, uint32_t reason)
{
    // A refused join shows until the device's next activation starts, succeeds or fails; the same state
    // told again (the device chosen again once NetworkManager returns) is no new activation.
    const bool activation = (state >= kDevicePrepare && state <= kDeviceActivated) || state == kDeviceFailed;
    // Compared with the last noted state before the next line overwrites it; swapped, the two
    // lines would make each state look like a repeat and the refused state would stay.
    if (state != side.deviceState && activation)
        side.refusedState.reset();
    side.deviceState = state;
    // The key error concerns just a connection that carried a key; the state is noted before this
    // return so that the comparison above works for the others too.
    if (!side.activatedWithWep)
        return;
    if (state == kDeviceActivated) {
        // The key was taken; whatever fails from now on is not this key's doing.
        side.wepKeyError = false;
        side.activatedWithWep = false;
        return;
    }
    // A missing address counts as well: with a wrong WEP key, association can succeed while no
    // data gets through, so the failure first shows when the address does not come.
    const bool keyRefused = reason == kReasonNoSecrets || reason == kReasonSupplicantDisconnect ||
                            reason == kReasonSupplicantConfigFailed || reason == kReasonSupplicantTimeout ||
                            reason == kReasonIpConfigUnavailable;
    // A request for secrets counts whatever its reason, a failure only for the reasons above.
    // activatedWithWep stays set, so an activation that still succeeds afterwards takes the error
    // back.
    if (state == kDeviceNeedAuth || (state == kDeviceFailed && keyRefused))
        side.wepKeyError = true;
}

nlohmann::json DescribeSnapshot(const NmSnapshot& snapshot)
{
    const auto ssid = SsidJson;
    nlohmann::json out = {
        {"present", snapshot.present},
        {"wireless_enabled", snapshot.wirelessEnabled},
        {"wireless_hardware_enabled", snapshot.wirelessHardwareEnabled},
        {"radio_permission", snapshot.radioPermission},
        {"device", nullptr},
        {"access_points", nlohmann::json::array()},
        {"saved_connections", nlohmann::json::array()},
    };
    // Without a device its entry stays null and the access point list stays an empty array, so the
    // keys are there in either case.
    if (const auto& d = snapshot.device) {
        out["device"] = {
            {"path", d->path},
            {"interface", d->interface},
            {"hw_address", d->hwAddress},
            {"perm_hw_address", d->permHwAddress},
            {"driver_version", d->driverVersion},
            {"firmware_version", d->firmwareVersion},
            {"state", d->state},
            {"state_reason", d->stateReason},
            {"mode", d->mode},
            {"bitrate", d->bitrate},
            {"active_access_point", d->activeAccessPoint},
            {"active_connection", d->active.path},
            {"active_connection_settings", d->active.settings},
            {"active_specific_object", d->active.specificObject},
        };
        for (const ListedAccessPoint& listed : d->accessPoints) {
            // Listed by the device, but its properties have not been read yet.
            if (!listed.properties)
                continue;
            const AccessPoint& ap = *listed.properties;
            out["access_points"].push_back({
                {"path", listed.path},
                {"ssid", ssid(ap.ssid)},
                {"bssid", ap.hwAddress},
                {"frequency", ap.frequency},
                {"channel", ChannelFromFrequency(ap.frequency)},
                {"mode", ap.mode},
                {"strength", ap.strength},
                {"flags", ap.flags},
                {"wpa_flags", ap.wpaFlags},
                {"rsn_flags", ap.rsnFlags},
            });
        }
    }
    for (const auto& [path, saved] : snapshot.savedConnections)
        out["saved_connections"].push_back(
            {{"path", path}, {"id", saved.id}, {"ssid", ssid(saved.ssid)}, {"key_mgmt", saved.keyMgmt}});
    return out;
}

nlohmann::json DescribeDriverSide(const DriverSide& side)
{
    // Used for both sets of parameters, so the two have the same form and hide the same secrets.
    // An empty secret shows as an empty string, which tells "not set" from "<hidden>".
    auto describe = [](const driverside::DriverParameters& p) {
        nlohmann::json keys = nlohmann::json::array();
        for (const auto& key : p.keys)
            keys.push_back(key.empty() ? "" : "<hidden>");
        return nlohmann::json{
            {"ssid", SsidJson(std::vector<uint8_t>(p.ssid.begin(), p.ssid.end()))},
            {"network_type", p.networkType},
            {"channel", p.channel},
            {"tx_rate", p.txRate},
            {"wep_control", p.wepControl},
            {"auth_algorithm", p.authAlgorithm},
            {"wep_key_id", p.wepKeyId},
            {"keys", keys},
            {"wep2_key", p.wep2Key.empty() ? "" : "<hidden>"},
            {"wpa_mode", p.wpaMode},
            {"wpa_passphrase", p.wpaPassphrase.empty() ? "" : "<hidden>"},
            {"ps_mode", p.psMode},
            // Kept, not applied: NetworkManager has no setting for these.
            {"kept_not_applied",
             {{"ps_level", p.psLevel},
              {"frag_threshold", p.fragThreshold},
              {"rts_threshold", p.rtsThreshold},
              {"atim_window", p.atimWindow},
              {"beacon_interval", p.beaconInterval},
              {"data_retry", p.dataRetry},
              {"rts_retry", p.rtsRetry},
              {"antenna", p.antenna},
              {"key_info", p.keyInfo}}},
        };
    };
    // The refused state is null when there is none, as no number could say that without looking
    // like a code.
    return {
        {"collected", describe(side.collected)},
        {"applied", describe(side.applied)},
        {"external_config", side.externalConfig},
        {"region", side.region},
        {"wep_key_error", side.wepKeyError},
        {"refused_state", side.refusedState ? nlohmann::json(*side.refusedState) : nlohmann::json()},
    };
}

} // namespace nm
