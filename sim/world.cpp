/*
 * Turns JSON text into a World or a single SimNetwork, and converts MAC addresses to and from
 * text. Small typed readers take one field at a time from an object and throw a FieldError that
 * names the field when it is missing or out of range. The functions declared in the header catch
 * that error and hand its message back with an empty optional, so a caller gets either a complete
 * value or a reason. Messages gain context on the way out: the index in the networks list, then
 * the file's path.
 */
#include "sim/world.h"

#include "driver/survey_network.h"
#include "platform/byte_order.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace sim {
namespace {

using nlohmann::json;

// Thrown and caught within this file only; it carries the finished message for the user.
struct FieldError
{
    std::string message;
};

const json& Field(const json& object, const char* name)
{
    // A field set to null counts as present, so it goes on to fail the reader's type check. That
    // holds for optional fields too: "zc_flags": null is an error, not an absent value.
    if (!object.contains(name))
        throw FieldError{std::string("missing field \"") + name + "\""};
    return object.at(name);
}

template <typename T> T Number(const json& object, const char* name, T low, T high)
{
    // The comparison is done in 64 bits so that an upper bound of 0xffffffff keeps its value. With
    // low at 0, 4294967295 passes and 4294967296 is refused, as is 6.0, which JSON holds as a
    // floating-point number.
    const json& value = Field(object, name);
    if (!value.is_number_integer() || value.get<int64_t>() < static_cast<int64_t>(low) ||
        value.get<int64_t>() > static_cast<int64_t>(high))
        throw FieldError{std::string("field \"") + name + "\" must be a whole number from " +
                         std::to_string(low) + " to " + std::to_string(high)};
    return static_cast<T>(value.get<int64_t>());
}

bool Flag(const json& object, const char* name)
{
    const json& value = Field(object, name);
    if (!value.is_boolean())
        throw FieldError{std::string("field \"") + name + "\" must be true or false"};
    return value.get<bool>();
}

std::string Text(const json& object, const char* name)
{
    const json& value = Field(object, name);
    if (!value.is_string())
        throw FieldError{std::string("field \"") + name + "\" must be a text"};
    return value.get<std::string>();
}

MacAddress Mac(const json& object, const char* name)
{
    MacAddress mac{};
    if (!ParseMac(Text(object, name), &mac))
        throw FieldError{std::string("field \"") + name +
                         "\" must be six hexadecimal pairs such as 00:0a:91:72:00:01"};
    return mac;
}

template <typename T, size_t N> std::array<T, N> Numbers(const json& object, const char* name, int64_t high)
{
    // The list must have exactly N entries. The caller picks a high that fits T, such as 0xff for
    // uint8_t, since the cast below would cut off a larger number.
    const json& value = Field(object, name);
    std::array<T, N> out{};
    if (!value.is_array() || value.size() != N)
        throw FieldError{std::string("field \"") + name + "\" must be a list of " + std::to_string(N) +
                         " numbers"};
    for (size_t i = 0; i < N; ++i) {
        if (!value[i].is_number_integer() || value[i].get<int64_t>() < 0 || value[i].get<int64_t>() > high)
            throw FieldError{std::string("field \"") + name + "\" must hold numbers from 0 to " +
                             std::to_string(high)};
        out[i] = static_cast<T>(value[i].get<int64_t>());
    }
    return out;
}

// "security": "wpa" is the record's WPA value (also "wpa": true); "wpa2", "wpa3" and "wpa2/wpa3" are the
// RSN key management the survey record carries beyond its own fields. Each asks for privacy.
void Security(const json& object, SimNetwork& network)
{
    // Reads network.privacy and network.wpa, so both must be filled in before the call. Plain
    // "wpa" leaves rsn at 0.
    const std::string security = Text(object, "security");
    if (security == "wpa2")
        network.rsn = driver::kRsnPsk;
    else if (security == "wpa3")
        network.rsn = driver::kRsnSae;
    else if (security == "wpa2/wpa3")
        network.rsn = driver::kRsnPsk | driver::kRsnSae;
    else if (security != "wpa")
        throw FieldError{"field \"security\" must be \"wpa\", \"wpa2\", \"wpa3\" or \"wpa2/wpa3\""};
    if (!network.privacy)
        throw FieldError{"field \"security\" needs \"privacy\": true"};
    if (security == "wpa" && !network.wpa)
        throw FieldError{"field \"security\" \"wpa\" needs \"wpa\": true"};
}

SimNetwork Network(const json& object)
{
    if (!object.is_object())
        throw FieldError{"a network must be an object"};
    SimNetwork network;
    network.bssid = Mac(object, "bssid");
    // "ssid_hex" gives a name of any bytes, text or not; "ssid" one of text.
    if (object.contains("ssid_hex")) {
        // When both names are given, ssid_hex wins and ssid is not read. The string keeps its
        // length, so a zero byte inside the name survives.
        std::vector<uint8_t> bytes;
        if (!platform::FromHex(Text(object, "ssid_hex"), &bytes))
            throw FieldError{"field \"ssid_hex\" must be hexadecimal digit pairs"};
        network.ssid.assign(bytes.begin(), bytes.end());
    } else {
        network.ssid = Text(object, "ssid");
    }
    // Applies to both forms and counts bytes: 17 letters of two UTF-8 bytes each make 34 and are
    // refused.
    if (network.ssid.size() > 32)
        throw FieldError{"field \"ssid\" must be at most 32 characters"};
    const std::string kind = Text(object, "kind");
    if (kind != "AP" && kind != "IBSS")
        throw FieldError{"field \"kind\" must be \"AP\" or \"IBSS\""};
    network.ibss = kind == "IBSS";
    network.channel = Number<uint16_t>(object, "channel", 1, 14);
    network.privacy = Flag(object, "privacy");
    network.wpa = Flag(object, "wpa");
    network.signal = Number<int>(object, "signal", 0, 255);
    network.linkQuality = Number<int>(object, "link_quality", 0, 255);
    if (object.contains("wep_key") && !platform::FromHex(Text(object, "wep_key"), &network.wepKey))
        throw FieldError{"field \"wep_key\" must be hexadecimal digit pairs"};
    if (object.contains("security"))
        Security(object, network);
    // Has to follow the security step, which is what sets rsn. A passphrase with no security
    // field, or with "wpa", is therefore refused.
    if (object.contains("passphrase")) {
        network.passphrase = Text(object, "passphrase");
        if (network.rsn == 0)
            throw FieldError{"field \"passphrase\" needs \"security\" \"wpa2\", \"wpa3\" or \"wpa2/wpa3\""};
    }
    return network;
}

} // namespace

bool ParseMac(const std::string& text, MacAddress* mac)
{
    // Six pairs and five separators make 17 characters. On failure *mac is left as it was.
    if (text.size() != 17)
        return false;
    std::vector<uint8_t> bytes;
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        // Separators sit at indexes 2, 5, 8, 11 and 14. Each is checked by itself, so colons and
        // dashes may be mixed.
        if (i % 3 == 2) {
            if (text[i] != ':' && text[i] != '-')
                return false;
        } else {
            digits += text[i];
        }
    }
    if (!platform::FromHex(digits, &bytes) || bytes.size() != 6)
        return false;
    std::copy(bytes.begin(), bytes.end(), mac->begin());
    return true;
}

std::string FormatMac(const MacAddress& mac)
{
    // Room for 17 characters and the terminating zero.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return text;
}

std::optional<SimNetwork> ParseNetwork(const json& object, std::string* error)
{
    try {
        return Network(object);
    } catch (const FieldError& e) {
        *error = e.message;
    }
    return std::nullopt;
}

std::optional<World> ParseWorld(const std::string& text, std::string* error)
{
    // With exceptions switched off, malformed text gives a discarded value instead of a throw, and
    // is tested below.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        *error = "not a JSON object";
        return std::nullopt;
    }
    try {
        World world;
        // The defaults in World do not stand in for missing fields here: apart from zc_flags, each
        // field read below is required, and the first bad one ends the parse.
        world.mac = Mac(root, "mac");
        world.driverVersion = Numbers<uint16_t, 4>(root, "driver_version", 0xffff);
        world.firmwareVersion = Numbers<uint8_t, 4>(root, "firmware_version", 0xff);
        world.hardwareId = Number<uint32_t>(root, "hardware_id", 0, 0xffffffff);
        world.region = Number<uint16_t>(root, "region", 0, 0xffff);
        world.hardwareSwitch = Flag(root, "hardware_switch");
        if (root.contains("zc_flags"))
            world.zcFlags = Number<uint32_t>(root, "zc_flags", 0, 0xffffffff);
        const json& networks = Field(root, "networks");
        if (!networks.is_array())
            throw FieldError{"field \"networks\" must be a list"};
        for (size_t i = 0; i < networks.size(); ++i) {
            // Caught and thrown again to add the zero-based position, as in: networks[2]: missing
            // field "bssid".
            try {
                world.networks.push_back(Network(networks[i]));
            } catch (const FieldError& e) {
                throw FieldError{"networks[" + std::to_string(i) + "]: " + e.message};
            }
        }
        return world;
    } catch (const FieldError& e) {
        *error = e.message;
    }
    return std::nullopt;
}

std::optional<World> LoadWorld(const std::string& path, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto world = ParseWorld(text.str(), error);
    // ParseWorld has already set the message, so the path is put in front of it.
    if (!world)
        *error = path + ": " + *error;
    return world;
}

} // namespace sim
