// World files: what a good one gives and how a bad one is named.

#include "driver/survey_network.h"
#include "sim/world.h"

#include <gtest/gtest.h>

namespace {

TEST(WorldTest, DemoWorldHoldsEveryKindOfNetwork)
{
    std::string error;
    auto world = sim::LoadWorld(std::string(K9172_SOURCE_DIR) + "/sim/worlds/demo.json", &error);
    // ASSERT stops the test here because the lines below read through world.
    ASSERT_TRUE(world) << error;
    EXPECT_EQ(world->region, 1);
    EXPECT_GE(world->networks.size(), 4u);
    bool open = false, wep = false, wpa = false, ibss = false;
    for (const auto& network : world->networks) {
        open |= !network.privacy;
        // Here wep means privacy without the wpa flag. rsn is not looked at, so a network like
        // Lighthouse in wpa.json, with wpa false and rsn set, would be counted as WEP too.
        wep |= network.privacy && !network.wpa;
        wpa |= network.wpa;
        ibss |= network.ibss;
    }
    EXPECT_TRUE(open && wep && wpa && ibss);
}

TEST(WorldTest, MalformedWorldNamesTheField)
{
    // The text ends in its closing brace, so a row can cut the last character and add one more
    // field.
    const std::string good_network =
        R"({"bssid": "00:50:18:00:00:01", "ssid": "A", "kind": "AP", "channel": 6, "privacy": false, "wpa": false,
            "signal": 50, "link_quality": 100})";
    // mac brings its own quotes, as it is pasted into the JSON as it stands.
    auto world = [&](const std::string& network, const std::string& mac = "\"00:0a:91:72:00:01\"") {
        return R"({"mac": )" + mac +
               R"(, "driver_version": [1,2,3,4], "firmware_version": [1,2,3,4], "hardware_id": 1, "region": 1,
                  "hardware_switch": false, "networks": [)" +
               network + "]}";
    };
    std::string error;
    // The base text must parse first; otherwise a row could fail through the template rather than
    // through its own change.
    ASSERT_TRUE(sim::ParseWorld(world(good_network), &error)) << error;

    // named is a part of the expected message. The first fault met is the one reported: the Mesh
    // network also lacks a channel, yet the error names "kind". The later rows break rules between
    // fields: "wpa2" needs privacy, a passphrase cannot stand without "security", and "wpa" needs
    // the wpa flag to be true.
    const struct
    {
        std::string text;
        const char* named;
    } rows[] = {
        {"{", "JSON"},
        {world(good_network, "\"00:0a\""), "\"mac\""},
        {world(R"({"ssid": "A"})"), "networks[0]: missing field \"bssid\""},
        {world(good_network.substr(0, good_network.size() - 1) + R"(, "wep_key": "xyz"})"), "\"wep_key\""},
        {world(R"({"bssid": "00:50:18:00:00:01", "ssid": "A", "kind": "Mesh"})"), "\"kind\""},
        {R"({"mac": "00:0a:91:72:00:01"})", "\"driver_version\""},
        {world(good_network.substr(0, good_network.size() - 1) + R"(, "security": "wpa2"})"), "\"privacy\""},
        {world(good_network.substr(0, good_network.size() - 1) + R"(, "passphrase": "abcdefgh"})"),
         "\"passphrase\""},
        {world(R"({"bssid": "00:50:18:00:00:01", "ssid": "A", "kind": "AP", "channel": 6, "privacy": true,
                   "wpa": false, "signal": 50, "link_quality": 100, "security": "wep"})"),
         "\"security\""},
        {world(R"({"bssid": "00:50:18:00:00:01", "ssid": "A", "kind": "AP", "channel": 6, "privacy": true,
                   "wpa": false, "signal": 50, "link_quality": 100, "security": "wpa"})"),
         "\"wpa\": true"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // A message left by the row before could otherwise pass for this one's.
        error.clear();
        EXPECT_FALSE(sim::ParseWorld(row.text, &error));
        EXPECT_NE(error.find(row.named), std::string::npos) << error;
    }
}

// The test world's WPA networks: the key management each carries, and the passphrase that joins it; the
// networks without "security" are as they always were.
TEST(WorldTest, SecurityAndPassphrase)
{
    std::string error;
    auto world = sim::LoadWorld(std::string(K9172_SOURCE_DIR) + "/tests/support/worlds/wpa.json", &error);
    ASSERT_TRUE(world) << error;
    // The rows stand in the order of the file. rsn is a set of flags: Quayside offers both PSK and
    // SAE, while Harbour-WPA is marked by wpa alone and has rsn 0.
    const struct
    {
        const char* ssid;
        bool wpa;
        uint8_t rsn;
        const char* passphrase;
    } rows[] = {
        {"Orchard", false, 0, ""},
        {"Millhouse", false, 0, ""},
        {"Harbour-WPA", true, 0, ""},
        {"Lighthouse", false, driver::kRsnPsk, "keepers of the light"},
        {"Tidewater", false, driver::kRsnSae, "spring tide 2024"},
        {"Quayside", false, driver::kRsnPsk | driver::kRsnSae, "either tide will do"},
    };
    // The loop uses i for both lists, so a different count must stop the test before it.
    ASSERT_EQ(world->networks.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].ssid);
        const sim::SimNetwork& network = world->networks[i];
        EXPECT_EQ(network.ssid, rows[i].ssid);
        EXPECT_EQ(network.wpa, rows[i].wpa);
        EXPECT_EQ(network.rsn, rows[i].rsn);
        EXPECT_EQ(network.passphrase, rows[i].passphrase);
    }
}

} // namespace
