/*
 * Plays the wireless adapter behind exchange(), which checks a request and sends it to query() or
 * setCommand(). Settings gather in m_pending and touch the link only when apply() copies them to
 * m_applied, drops the old link, picks a network and queues timed state changes. There is no timer
 * inside: advance() plays whatever is due at the time it is given, so callers have to keep calling
 * it. Queries and status() look up the joined network by its BSSID, in the started cell or the
 * world's list.
 */
#include "sim/sim_adapter.h"

#include "driver/driver_commands.h"
#include "driver/survey_network.h"
#include "driverside/command_decoding.h"
#include "driverside/control_channel.h"
#include "platform/byte_order.h"
#include "platform/device_channel.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <type_traits>

namespace sim {
namespace {

using namespace driver;
using namespace std::chrono_literals;
using platform::GetU16;
using platform::GetU32;
using platform::PutU16;
using platform::PutU32;

constexpr uint32_t kDataSize = 3204;
constexpr auto kMaxScanEntries = static_cast<uint32_t>((kDataSize - 4) / kScanEntrySize);

// The connection states a join passes through, and when, after CMD_APPLY.
struct JoinStep
{
    // Counted from the apply, not from the step before. Within a table the times must rise,
    // because advance() looks only at the front of the queue.
    std::chrono::milliseconds after;
    uint16_t state;
};
// After an apply at 0 ms the state is 1 from 300 ms, 4 from 700 ms and 15 from 1200 ms, where
// advance() marks the network as joined.
constexpr JoinStep kJoinSteps[] = {{300ms, 1}, {700ms, 4}, {1200ms, 15}};
// A network whose key management the profile does not offer: authentication refused.
constexpr JoinStep kWpaSteps[] = {{300ms, 1}, {700ms, 5}};
// WPA2 and WPA3: the handshake after the authentication; with a wrong passphrase the adapter reports the key
// error when it would have connected, as it does for a wrong WEP key.
constexpr JoinStep kRsnSteps[] = {{300ms, 1}, {700ms, 4}, {1100ms, 7}, {1500ms, 15}};
constexpr JoinStep kStartCellSteps[] = {{300ms, 12}, {800ms, 15}};

// The RSN key management a WPA mode offers.
uint8_t OfferedRsn(const DriverParameters& p)
{
    // The result is a set of bits to test against a network's rsn; 0 means the profile fits no RSN
    // network.
    if (!driverside::WpaOn(p))
        return 0;
    switch (static_cast<WpaMode>(p.wpaMode)) {
    case WpaMode::Wpa2Personal:
        return kRsnPsk;
    case WpaMode::Wpa3Personal:
        return kRsnSae;
    default:
        return kRsnPsk | kRsnSae;
    }
}

bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // Base 0 takes 0x10 as 16 and 010 as 8. A number too large for long long comes back as the
    // largest one, which the range test then refuses.
    const long long parsed = std::strtoll(text.c_str(), &end, 0);
    if (*end != '\0' || parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

} // namespace

SimAdapter::SimAdapter(World world, uint32_t seed) : m_world(std::move(world)), m_random(seed) {}

bool SimAdapter::exchange(uint32_t control, uint8_t* block, Clock::time_point now)
{
    advance(now);
    if (!driverside::AcceptedRequest(control, block))
        return false;
    const uint32_t code = GetU32(block);
    return control == IOCTL_QUERY ? query(code, block, now) : setCommand(code, block, now);
}

bool SimAdapter::query(uint32_t code, uint8_t* block, Clock::time_point now)
{
    (void)now;
    // The block is a u32 code, a u32 length and then the data. Answers overwrite the data in
    // place, and only CMD_SSID changes the length.
    uint8_t* data = block + 8;
    const SimNetwork* network = joined();
    switch (code) {
    case CMD_DRIVER_VERSION:
        for (size_t i = 0; i < m_world.driverVersion.size(); ++i)
            PutU16(data + 2 * i, m_world.driverVersion[i]);
        return true;
    case CMD_FIRMWARE_VERSION:
        std::copy(m_world.firmwareVersion.begin(), m_world.firmwareVersion.end(), data);
        return true;
    case CMD_HARDWARE_ID:
        PutU32(data, m_world.hardwareId);
        return true;
    case CMD_RADIO_STATE:
        data[0] = m_radio ? 1 : 0;
        data[1] = m_world.hardwareSwitch ? 1 : 0;
        return true;
    case CMD_MAC_ADDRESS:
        std::copy(m_world.mac.begin(), m_world.mac.end(), data);
        return true;
    case CMD_CONNECTION_STATE:
        PutU16(data, m_state);
        return true;
    case CMD_CURRENT_BSSID:
        std::memset(data, 0, 6);
        if (network)
            std::copy(network->bssid.begin(), network->bssid.end(), data);
        return true;
    case CMD_SSID: {
        const std::string& ssid = network ? network->ssid : m_applied.ssid;
        // The reply's length counts the SSID's bytes; no terminator follows them.
        std::copy(ssid.begin(), ssid.end(), data);
        PutU32(block + 4, static_cast<uint32_t>(ssid.size()));
        return true;
    }
    case CMD_NETWORK_TYPE:
        PutU16(data, m_applied.networkType);
        return true;
    case CMD_CHANNEL:
        PutU16(data, network ? network->channel : m_applied.channel);
        return true;
    case CMD_TX_RATE:
        PutU16(data, m_applied.txRate);
        return true;
    case CMD_REGION_DOMAIN:
        PutU16(data, m_world.region);
        return true;
    case CMD_WEP_KEY_ERROR:
        data[0] = m_wepKeyError ? 1 : 0;
        return true;
    case CMD_LINK_QUALITY:
        std::memset(data, 0, 8);
        if (network) {
            // The jitter can leave the byte's range, so it is clamped: a quality of 1 with an
            // offset of -3 gives -2 and is sent as 0.
            data[0] = static_cast<uint8_t>(std::clamp(jitter(network->linkQuality, 3), 0, 255));
            PutU32(data + 4, static_cast<uint32_t>(std::clamp(jitter(network->signal, 2), 0, 255)));
        }
        return true;
    case CMD_SCAN_RESULTS:
        fillScanResults(data);
        return true;
    default:
        return false;
    }
}

bool SimAdapter::setCommand(uint32_t code, uint8_t* block, Clock::time_point now)
{
    const uint8_t* data = block + 8;
    // A value here means the code was a parameter, now accepted or refused; it reaches the link at
    // the next CMD_APPLY. An empty result leaves the code to the switch below.
    if (const auto stored = driverside::StoreParameter(m_pending, block))
        return *stored;
    switch (code) {
    case CMD_EXTERNAL_CONFIG:
        m_externalConfig = GetU16(data);
        return true;
    case CMD_RADIO:
        // Switching off breaks the link at once; switching on only sets the flag, and a new join
        // waits for CMD_APPLY.
        m_radio = GetU16(data) != 0;
        if (!m_radio)
            dropLink();
        return true;
    case CMD_APPLY:
        apply(now);
        return true;
    case CMD_SCAN:
        // A scan asked for while another is pending moves the due time and queues no second one.
        // The old results stay readable until then.
        m_scanDue = now + std::chrono::milliseconds(m_world.scanMs);
        return true;
    default:
        return false;
    }
}

// Bit 1 of wepControl, or a key id of 4 and up, picks wep2Key: control 3 with id 1 gives wep2Key,
// control 1 with id 1 gives keys[1]. The id test also keeps the index below 4.
std::vector<uint8_t> SimAdapter::activeKey() const
{
    if ((m_applied.wepControl & 2) != 0 || m_applied.wepKeyId >= 4)
        return m_applied.wep2Key;
    return m_applied.keys[m_applied.wepKeyId];
}

// An RSN network needs a shared key management bit and the same passphrase, in length too. Other
// networks never fit a WPA profile. Of those left, an open one fits whatever the WEP settings are,
// and a private one needs WEP on and an equal active key.
bool SimAdapter::keyFits(const SimNetwork& network) const
{
    if (network.rsn != 0)
        return (network.rsn & OfferedRsn(m_applied)) != 0 &&
               std::equal(network.passphrase.begin(), network.passphrase.end(),
                          m_applied.wpaPassphrase.begin(), m_applied.wpaPassphrase.end());
    if (driverside::WpaOn(m_applied))
        return false;
    const bool wepOn = (m_applied.wepControl & 1) != 0;
    return !network.privacy || (!network.wpa && wepOn && activeKey() == network.wepKey);
}

// Tells the wrong kind of security from a wrong key: an RSN network that shares a bit with the
// profile is not refused, even if the passphrase differs.
bool SimAdapter::refuses(const SimNetwork& network) const
{
    if (network.rsn != 0)
        return (network.rsn & OfferedRsn(m_applied)) == 0;
    // WPA with TKIP only, or a WPA profile for an open or WEP network.
    return network.wpa || driverside::WpaOn(m_applied);
}

const SimNetwork* SimAdapter::chooseNetwork(bool* keyError) const
{
    const bool adHoc = m_applied.networkType == 0;
    const bool anyNetwork = m_applied.ssid.empty() || m_applied.ssid == "ANY";
    const SimNetwork* best = nullptr;
    for (const SimNetwork& network : m_world.networks) {
        if (network.ibss != adHoc)
            continue;
        // With no name or ANY, only networks that the profile's key fits are considered. A given
        // name is matched without looking at the key, so a wrong key can be reported as an error.
        if (anyNetwork ? !keyFits(network) : network.ssid != m_applied.ssid)
            continue;
        // Strictly greater, so the first listed wins a tie: signals 40, 70, 70 pick the second
        // network.
        if (!best || network.signal > best->signal)
            best = &network;
    }
    *keyError = best && best->privacy && !refuses(*best) && !keyFits(*best);
    return best;
}

void SimAdapter::apply(Clock::time_point now)
{
    // The order matters: m_applied takes everything before the apply-only values leave m_pending,
    // and dropLink() empties the queue and the target before new ones are set.
    m_applied = m_pending;
    driverside::ForgetApplyOnlyValues(m_pending);
    dropLink();
    if (!m_radio)
        return;
    bool keyError = false;
    const SimNetwork* target = chooseNetwork(&keyError);
    std::span<const JoinStep> steps;
    if (target) {
        // Kept as a BSSID, since a pointer into the network list may not survive a network being
        // added or removed.
        m_target = target->bssid;
        m_targetKeyError = keyError;
        if (refuses(*target))
            steps = kWpaSteps;
        else if (target->rsn != 0)
            steps = kRsnSteps;
        else
            steps = kJoinSteps;
    } else if (m_applied.networkType == 0 && !m_applied.ssid.empty() && m_applied.ssid != "ANY" &&
               !driverside::WpaOn(m_applied)) {
        // No ad hoc network of that name was found, so the adapter starts its own. The cell is
        // held in m_ownCell, outside the world's list, and goes with the next dropLink().
        SimNetwork cell;
        cell.bssid = m_world.mac;
        cell.bssid[0] = 0x02; // locally administered, as a started IBSS is
        cell.ssid = m_applied.ssid;
        cell.ibss = true;
        cell.channel = static_cast<uint16_t>(m_applied.channel & 0xff);
        // A cell of its own is open or WEP: a WPA profile starts none.
        cell.privacy = (m_applied.wepControl & 1) != 0;
        cell.wepKey = activeKey();
        cell.signal = 60;
        cell.linkQuality = 90;
        m_ownCell = cell;
        m_target = cell.bssid;
        m_targetKeyError = false;
        steps = kStartCellSteps;
    }
    for (const JoinStep& step : steps)
        m_steps.push_back({now + step.after, step.state});
}

// Plays everything due by now and returns the time of the next event, or nothing when none waits.
// A late call catches up: 2000 ms after a plain join began, it runs through 1, 4 and 15 at once.
std::optional<Clock::time_point> SimAdapter::advance(Clock::time_point now)
{
    while (!m_steps.empty() && m_steps.front().at <= now) {
        m_state = m_steps.front().state;
        m_steps.erase(m_steps.begin());
        // The key verdict was reached in apply() but shows only from here. A wrong key still
        // joins, with the error flag set.
        if (m_state == 15) {
            m_joined = m_target;
            m_wepKeyError = m_targetKeyError;
        }
    }
    // The networks are copied when the scan ends, not when it was asked for, so one added in
    // between is found. With the radio off the list ends up empty.
    if (m_scanDue && *m_scanDue <= now) {
        m_scanDue.reset();
        m_scanResults.clear();
        if (m_radio) {
            m_scanResults = m_world.networks;
            if (m_ownCell)
                m_scanResults.push_back(*m_ownCell);
        }
    }
    std::optional<Clock::time_point> next = m_scanDue;
    if (!m_steps.empty() && (!next || m_steps.front().at < *next))
        next = m_steps.front().at;
    return next;
}

void SimAdapter::dropLink()
{
    m_state = 0;
    m_joined.reset();
    m_target.reset();
    m_wepKeyError = false;
    m_steps.clear();
    m_ownCell.reset();
}

// One search for both joined() overloads: the constness of Self decides whether the caller may
// change the network. The pointer is null without a join, and good only until the link or the
// network list changes.
template <typename Self> auto* SimAdapter::JoinedOf(Self& self)
{
    using Network = std::conditional_t<std::is_const_v<Self>, const SimNetwork, SimNetwork>;
    Network* found = nullptr;
    if (!self.m_joined)
        return found;
    if (self.m_ownCell && self.m_ownCell->bssid == *self.m_joined)
        return &*self.m_ownCell;
    for (Network& network : self.m_world.networks) {
        if (network.bssid == *self.m_joined)
            return &network;
    }
    return found;
}

SimNetwork* SimAdapter::joined()
{
    return JoinedOf(*this);
}

const SimNetwork* SimAdapter::joined() const
{
    return JoinedOf(*this);
}

void SimAdapter::fillScanResults(uint8_t* data) const
{
    PutU32(data, static_cast<uint32_t>(m_scanResults.size()));
    const size_t shown = std::min<size_t>(m_scanResults.size(), kMaxScanEntries);
    for (size_t i = 0; i < shown; ++i) {
        const SimNetwork& network = m_scanResults[i];
        uint8_t* entry = data + 4 + i * kScanEntrySize;
        std::memset(entry, 0, kScanEntrySize);
        std::copy(network.bssid.begin(), network.bssid.end(), entry);
        // A name of 32 bytes fills offsets 8 to 39 with no terminator, right up to the field at
        // 40; a shorter one is followed by the zeros set above.
        std::copy_n(network.ssid.begin(), std::min<size_t>(network.ssid.size(), 32), entry + 8);
        PutU16(entry + 40, network.ibss ? 2 : 1);
        PutU16(entry + 44, network.channel);
        entry[54] = network.privacy ? 0x10 : 0;
        PutU32(entry + 64, static_cast<uint32_t>(network.signal));
        if (network.wpa) {
            const uint8_t marker[] = {0x00, 0x50, 0xf2, 0x02};
            std::memcpy(entry + 78, marker, sizeof marker);
        }
        PutScanEntryRsn(entry, network.rsn);
    }
}

// Both ends are included, so a spread of 3 turns 50 into 47 to 53. The same seed gives the same
// sequence of offsets.
int SimAdapter::jitter(int value, int spread)
{
    std::uniform_int_distribution<int> offset(-spread, spread);
    return value + offset(m_random);
}

void SimAdapter::powerUp(const DriverParameters& parameters, Clock::time_point now)
{
    m_radio = true;
    m_pending = parameters;
    apply(now);
}

void SimAdapter::powerDown()
{
    dropLink();
    m_radio = true;
    m_scanDue.reset();
    m_scanResults.clear();
    m_pending = m_applied = DriverParameters{};
}

nlohmann::json SimAdapter::status() const
{
    const SimNetwork* network = joined();
    return {
        {"radio", m_radio},
        {"hardware_switch", m_world.hardwareSwitch},
        {"connection_state", m_state},
        // The name as text to read, and its bytes as they are, in the world file's form.
        {"ssid", network ? driverside::ShownText(network->ssid) : std::string()},
        {"ssid_hex", network ? platform::ToHex(reinterpret_cast<const uint8_t*>(network->ssid.data()),
                                               network->ssid.size())
                             : std::string()},
        {"bssid", network ? FormatMac(network->bssid) : std::string()},
        {"channel", network ? network->channel : 0},
        {"wep_key_error", m_wepKeyError},
        {"region", m_world.region},
        {"external_config", m_externalConfig},
    };
}

bool SimAdapter::set(const std::string& name, const std::string& value, Clock::time_point now,
                     std::string* error)
{
    // Steps already due are played before the change, so that they cannot overwrite it later.
    advance(now);
    int64_t number = 0;
    auto number_in = [&](int64_t low, int64_t high) {
        if (ParseNumber(value, low, high, &number))
            return true;
        *error = name + " takes a number from " + std::to_string(low) + " to " + std::to_string(high);
        return false;
    };
    if (name == "signal" || name == "link-quality") {
        if (!number_in(0, 255))
            return false;
        SimNetwork* network = joined();
        if (!network) {
            *error = "no network is joined";
            return false;
        }
        (name == "signal" ? network->signal : network->linkQuality) = static_cast<int>(number);
    } else if (name == "wep-key-error") {
        if (!number_in(0, 1))
            return false;
        m_wepKeyError = number != 0;
    } else if (name == "hardware-switch") {
        if (!number_in(0, 1))
            return false;
        m_world.hardwareSwitch = number != 0;
    } else if (name == "radio-state") {
        if (!number_in(0, 1))
            return false;
        m_radio = number != 0;
        if (!m_radio)
            dropLink();
    } else if (name == "region") {
        if (!number_in(0, 0xffff))
            return false;
        m_world.region = static_cast<uint16_t>(number);
    } else if (name == "zc-flags") {
        if (!number_in(0, 0xffffffff))
            return false;
        m_world.zcFlags = static_cast<uint32_t>(number);
    } else if (name == "connection-state") {
        if (!number_in(0, 0xffff))
            return false;
        // Queued steps are dropped, or they would replace the given number. Nothing else changes:
        // 15 set this way joins no network.
        m_steps.clear();
        m_state = static_cast<uint16_t>(number);
    } else {
        *error = "unknown setting " + name +
                 " (signal, link-quality, wep-key-error, hardware-switch, radio-state, region, zc-flags, "
                 "connection-state)";
        return false;
    }
    return true;
}

void SimAdapter::addNetwork(const SimNetwork& network)
{
    // Adding a known BSSID replaces its entry. If that network was joined or being joined, the
    // link drops and is not rebuilt here.
    removeNetwork(network.bssid);
    m_world.networks.push_back(network);
}

bool SimAdapter::removeNetwork(const MacAddress& bssid)
{
    const auto it = std::find_if(m_world.networks.begin(), m_world.networks.end(),
                                 [&](const SimNetwork& network) { return network.bssid == bssid; });
    if (it == m_world.networks.end())
        return false;
    // An empty optional equals no BSSID, so nothing is dropped without a link. A pending join
    // counts too, since its last step would otherwise join a network that is gone.
    if (m_joined == bssid || m_target == bssid)
        dropLink();
    m_world.networks.erase(it);
    return true;
}

} // namespace sim
