// The simulated driver's answers to the catalogue, its joins and its surveys, on a test-owned clock.

#include "driver/command_block.h"
#include "driver/driver_commands.h"
#include "driver/survey_network.h"
#include "sim/sim_adapter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <random>

namespace {

using namespace driver;
using namespace std::chrono_literals;
using sim::Clock;
using sim::SimAdapter;
using sim::SimNetwork;

// Drives the simulated adapter through the interface a client of the driver uses: a test fills the
// shared command block, passes it to exchange with a control code and a time, and reads the reply
// from the same block. Time stands still unless a test advances it, so joins and surveys run
// through their delays without sleeping. Most joins go through join, which sends the settings,
// applies them and samples the connection state; joinWpa puts the two WPA commands in front. The
// networks built here differ in the last BSSID byte, which is how the tests tell which one was
// joined.
SimNetwork Network(uint8_t last, const char* ssid, bool ibss, uint16_t channel, int signal,
                   const char* wepKey = nullptr, bool wpa = false)
{
    SimNetwork network;
    network.bssid = {0x00, 0x50, 0x18, 0x00, 0x00, last};
    network.ssid = ssid;
    network.ibss = ibss;
    network.channel = channel;
    network.signal = signal;
    network.linkQuality = 100;
    // Either kind of protection sets privacy: "Guarded" has no WEP key, but its wpa flag alone
    // makes this true.
    network.privacy = wepKey != nullptr || wpa;
    network.wpa = wpa;
    // The key is kept without its terminating NUL, so "KEY12" becomes exactly five bytes.
    if (wepKey)
        network.wepKey.assign(wepKey, wepKey + std::strlen(wepKey));
    return network;
}

class SimAdapterTest : public ::testing::Test
{
protected:
    // The world function has to be static, as it runs while the fixture's own members are still
    // being built.
    SimAdapterTest() : adapter(world()) {}

    static sim::World world()
    {
        sim::World w;
        w.mac = {0x00, 0x0a, 0x91, 0x72, 0xa0, 0x01};
        w.driverVersion = {1, 2, 3, 0x10};
        w.firmwareVersion = {4, 3, 2, 1};
        w.hardwareId = 2;
        w.region = 3;
        w.hardwareSwitch = true;
        // The order here is also the order of the survey entries, and the signals matter to the
        // ANY joins: the strongest networks, at 80 and 70, are ones that a profile without a key
        // cannot use.
        w.networks = {Network(1, "Open", false, 6, 60), Network(2, "Secret", false, 1, 70, "KEY12"),
                      Network(3, "Guarded", false, 11, 80, nullptr, true), Network(4, "Party", true, 3, 20)};
        return w;
    }

    // The world with WPA2, WPA3 and transition networks beside the others.
    static sim::World wpaWorld()
    {
        sim::World w = world();
        auto rsnNetwork = [](uint8_t last, const char* ssid, int signal, uint8_t rsn,
                             const char* passphrase) {
            SimNetwork network = Network(last, ssid, false, 4, signal);
            // Network was given neither a WEP key nor the wpa flag, so it left privacy false and
            // it has to be set by hand.
            network.privacy = true;
            network.rsn = rsn;
            network.passphrase = passphrase;
            return network;
        };
        w.networks.push_back(rsnNetwork(5, "Home2", 50, kRsnPsk, "correct horse"));
        w.networks.push_back(rsnNetwork(6, "Home3", 40, kRsnSae, "battery staple"));
        w.networks.push_back(rsnNetwork(7, "Both", 30, kRsnPsk | kRsnSae, "either way in"));
        return w;
    }

    // A download with the WPA commands before the rest.
    std::vector<uint16_t> joinWpa(const std::string& ssid, WpaMode mode, const std::string& passphrase)
    {
        // Both commands must come before join, because join ends with the apply that uses them.
        // They are needed for every WPA join, since an apply without them forgets WPA.
        EXPECT_TRUE(setU16(CMD_WPA_MODE, static_cast<uint16_t>(mode)));
        EXPECT_TRUE(setBytes(CMD_WPA_PASSPHRASE, passphrase));
        return join(ssid, 1);
    }

    bool query(uint32_t code, uint32_t length = 0)
    {
        // Only the code and length are set; the data area still holds whatever the last command
        // left. A test that ignores a false result may therefore be reading old bytes.
        block.setCode(code);
        block.setLength(length);
        return adapter.exchange(IOCTL_QUERY, block.bytes.data(), now);
    }
    bool setU16(uint32_t code, uint16_t value)
    {
        block.setCode(code);
        block.setLength(2);
        block.setU16(0, value);
        return adapter.exchange(IOCTL_SET, block.bytes.data(), now);
    }
    bool setBytes(uint32_t code, const std::string& bytes)
    {
        block.setCode(code);
        // The length counts the NUL that is written after the text, so "Open" goes out as 5 bytes
        // and an empty text as a single zero byte.
        block.setLength(static_cast<uint32_t>(bytes.size() + 1));
        std::memcpy(block.data(), bytes.data(), bytes.size());
        block.data()[bytes.size()] = 0;
        return adapter.exchange(IOCTL_SET, block.bytes.data(), now);
    }
    // Configures, applies and returns the connection states seen over the next two and a half seconds.
    std::vector<uint16_t> join(const std::string& ssid, uint16_t type, const std::string& key = {},
                               uint16_t wep = 0)
    {
        // The results of these settings are not checked; only the apply has to succeed. Every
        // setting is sent each time, so nothing carries over from an earlier join on the same
        // adapter.
        setBytes(CMD_SSID, ssid);
        setU16(CMD_NETWORK_TYPE, type);
        // No network in these worlds is on channel 9, so a later CMD_CHANNEL reply tells a joined
        // network's channel from the configured one.
        setU16(CMD_CHANNEL, 9);
        setU16(CMD_WEP_KEY_ID, 0);
        setBytes(CMD_WEP_KEY1, key);
        setU16(CMD_WEP_CONTROL, wep);
        block.setCode(CMD_APPLY);
        EXPECT_TRUE(adapter.exchange(IOCTL_SET, block.bytes.data(), now));
        std::vector<uint16_t> states;
        // The state is sampled 25 times, 100 ms apart, and now stays advanced afterwards, so a
        // second join starts where the first one ended.
        for (int i = 0; i < 25; ++i) {
            now += 100ms;
            query(CMD_CONNECTION_STATE);
            // Repeats in a row are folded into one: samples 0, 0, 1, 4, 4, 15 give {0, 1, 4, 15}.
            // A state that comes back later would be listed again.
            if (states.empty() || states.back() != block.u16(0))
                states.push_back(block.u16(0));
        }
        return states;
    }
    std::string bssid()
    {
        query(CMD_CURRENT_BSSID);
        // The six raw bytes may include zeros, so the string is built from a range and not as a C
        // string.
        return std::string(block.data(), block.data() + 6);
    }

    Clock::time_point now = Clock::time_point{} + 1h;
    SimAdapter adapter;
    // Every helper writes to this one block, so a reply has to be read before the next command is
    // sent.
    DriverCommandBlock block;
};

TEST_F(SimAdapterTest, AnswersTheIdentityQueries)
{
    ASSERT_TRUE(query(CMD_DRIVER_VERSION, 4));
    EXPECT_EQ(block.u16(0), 1);
    // Offsets count bytes: the four version parts are 16 bits each, at 0, 2, 4 and 6, so the
    // fourth, 0x10, is read at 6.
    EXPECT_EQ(block.u16(6), 0x10);
    ASSERT_TRUE(query(CMD_FIRMWARE_VERSION, 4));
    // The first firmware part lands in the lowest byte, so {4, 3, 2, 1} reads as 0x01020304.
    EXPECT_EQ(block.u32(0), 0x01020304u);
    ASSERT_TRUE(query(CMD_HARDWARE_ID));
    EXPECT_EQ(block.u32(0), 2u);
    ASSERT_TRUE(query(CMD_MAC_ADDRESS));
    EXPECT_EQ(std::vector<uint8_t>(block.data(), block.data() + 6),
              (std::vector<uint8_t>{0x00, 0x0a, 0x91, 0x72, 0xa0, 0x01}));
    ASSERT_TRUE(query(CMD_REGION_DOMAIN));
    EXPECT_EQ(block.u16(0), 3);
    ASSERT_TRUE(query(CMD_RADIO_STATE, 2));
    EXPECT_EQ(block.data()[0], 1);
    EXPECT_EQ(block.data()[1], 1) << "hardware switch";
}

TEST_F(SimAdapterTest, RefusesWhatIsNotInTheCatalogueOrMalformed)
{
    EXPECT_FALSE(query(0xF999));
    EXPECT_FALSE(query(CMD_APPLY)) << "a set-only command under IOCTL_QUERY";
    block.setCode(CMD_MAC_ADDRESS);
    EXPECT_FALSE(adapter.exchange(IOCTL_SET, block.bytes.data(), now))
        << "a query-only command under IOCTL_SET";
    EXPECT_FALSE(adapter.exchange(0x222010, block.bytes.data(), now));
    EXPECT_FALSE(query(CMD_SSID, 3205));
    block.setCode(CMD_SSID);
    // A length of 4 covers just the four letters, so there is no NUL inside the declared data.
    block.setLength(4);
    std::memcpy(block.data(), "ABCD", 4);
    EXPECT_FALSE(adapter.exchange(IOCTL_SET, block.bytes.data(), now)) << "a text without its NUL";
    EXPECT_FALSE(setBytes(CMD_SSID, std::string(33, 'x'))) << "an SSID longer than 32";
    // Relies on the CMD_SSID code that setBytes put in the block; only the length changes, to show
    // that an SSID of no bytes at all, not even a NUL, is refused.
    block.setLength(0);
    EXPECT_FALSE(adapter.exchange(IOCTL_SET, block.bytes.data(), now));
}

TEST_F(SimAdapterTest, JoinsThroughTheConnectionStates)
{
    EXPECT_EQ(join("Open", 1), (std::vector<uint16_t>{0, 1, 4, 15}));
    // The explicit length of 6 is needed because the address begins with a zero byte, at which a
    // plain C string would end.
    EXPECT_EQ(bssid(), std::string("\x00\x50\x18\x00\x00\x01", 6));
    ASSERT_TRUE(query(CMD_SSID));
    // The reply's length leaves out the NUL, although the set command had to count it.
    EXPECT_EQ(block.length(), 4u);
    EXPECT_EQ(std::string(block.data(), block.data() + 4), "Open");
    ASSERT_TRUE(query(CMD_CHANNEL));
    EXPECT_EQ(block.u16(0), 6) << "the joined network's channel";
    ASSERT_TRUE(query(CMD_LINK_QUALITY));
    // Quality and signal readings may stray a little from the configured values, hence the
    // tolerances here and on the next line.
    EXPECT_NEAR(block.data()[0], 100, 3);
    EXPECT_NEAR(block.u32(4), 60u, 2);
}

TEST_F(SimAdapterTest, JoinOutcomes)
{
    const struct
    {
        const char* what;
        std::string ssid;
        uint16_t type;
        std::string key;
        uint16_t wep;
        uint16_t finalState;
        // Compared only when the join ends in state 15; the rows that end elsewhere put 0 here.
        uint8_t bssidLast;
        bool keyError;
    } rows[] = {
        {"ANY takes the strongest network it can use", "ANY", 1, "", 0, 15, 1, false},
        {"ANY with the right key reaches the keyed one", "ANY", 1, "KEY12", 1, 15, 2, false},
        {"empty SSID is ANY", "", 1, "KEY12", 1, 15, 2, false},
        {"WEP with the wrong key joins with a key error", "Secret", 1, "WRONG", 1, 15, 2, true},
        {"WEP with the right key", "Secret", 1, "KEY12", 1, 15, 2, false},
        {"WPA is refused at authentication", "Guarded", 1, "", 0, 5, 0, false},
        {"an SSID out of range", "Elsewhere", 1, "", 0, 0, 0, false},
        {"an IBSS in range", "Party", 0, "", 0, 15, 4, false},
        {"infrastructure does not join an IBSS", "Party", 1, "", 0, 0, 0, false},
    };
    // All rows run on one adapter, so each join also replaces the link of the row before. With no
    // key, ANY passes over signals 80 and 70 and takes "Open" at 60; with KEY12 it takes "Secret"
    // at 70.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto states = join(row.ssid, row.type, row.key, row.wep);
        EXPECT_EQ(states.back(), row.finalState);
        if (row.finalState == 15) {
            EXPECT_EQ(static_cast<uint8_t>(bssid()[5]), row.bssidLast);
        }
        // Asked after failed joins too. The row after the wrong key expects no error, so a flag
        // left standing from the previous join would be caught.
        query(CMD_WEP_KEY_ERROR);
        EXPECT_EQ(block.data()[0] != 0, row.keyError);
    }
}

TEST_F(SimAdapterTest, WpaJoinOutcomes)
{
    // The fixture has already built an adapter on the plain world, so it is replaced before the
    // first command.
    adapter = SimAdapter(wpaWorld());
    using Mode = WpaMode;
    // The WPA path passes through 7 between 4 and 15. A wrong passphrase walks the same path to 15
    // and differs only in the key error, so the states alone cannot show it.
    const std::vector<uint16_t> handshake = {0, 1, 4, 7, 15};
    // A mismatch of security kind ends at 5 and never reaches 4, whatever the passphrase.
    const std::vector<uint16_t> refused = {0, 1, 5};
    const struct
    {
        const char* what;
        std::string ssid;
        Mode mode;
        std::string passphrase;
        std::vector<uint16_t> states;
        uint8_t bssidLast;
        bool keyError;
    } rows[] = {
        {"WPA2, the right passphrase", "Home2", Mode::Wpa2Personal, "correct horse", handshake, 5, false},
        {"WPA2, a wrong passphrase: the key error", "Home2", Mode::Wpa2Personal, "correct horsf", handshake,
         5, true},
        {"WPA3, the right passphrase", "Home3", Mode::Wpa3Personal, "battery staple", handshake, 6, false},
        {"WPA3, a wrong one", "Home3", Mode::Wpa3Personal, "battery stable", handshake, 6, true},
        {"a WPA3-only network refuses a WPA2 profile", "Home3", Mode::Wpa2Personal, "battery staple", refused,
         0, false},
        {"a WPA2-only network refuses a WPA3 profile", "Home2", Mode::Wpa3Personal, "correct horse", refused,
         0, false},
        {"a transition network takes WPA2", "Both", Mode::Wpa2Personal, "either way in", handshake, 7, false},
        {"and WPA3", "Both", Mode::Wpa3Personal, "either way in", handshake, 7, false},
        {"WPA2/WPA3 joins WPA2 only", "Home2", Mode::Wpa2Wpa3Personal, "correct horse", handshake, 5, false},
        {"WPA2/WPA3 joins WPA3 only", "Home3", Mode::Wpa2Wpa3Personal, "battery staple", handshake, 6, false},
        {"ANY reaches the network whose passphrase fits", "ANY", Mode::Wpa2Personal, "correct horse",
         handshake, 5, false},
        {"WPA with TKIP only is refused", "Guarded", Mode::Wpa2Personal, "correct horse", refused, 0, false},
        {"a WPA profile does not join a WEP network", "Secret", Mode::Wpa2Personal, "KEY12", refused, 0,
         false},
        {"nor an open one", "Open", Mode::Wpa2Personal, "correct horse", refused, 0, false},
        {"an unknown mode is no WPA", "Open", static_cast<Mode>(9), "correct horse",
         (std::vector<uint16_t>{0, 1, 4, 15}), 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Every expected list begins with 0 although the row before may have ended in 15, so an
        // apply has to drop the old link before the new join goes forward.
        EXPECT_EQ(joinWpa(row.ssid, row.mode, row.passphrase), row.states);
        if (row.states.back() == 15) {
            EXPECT_EQ(static_cast<uint8_t>(bssid()[5]), row.bssidLast);
        }
        query(CMD_WEP_KEY_ERROR);
        EXPECT_EQ(block.data()[0] != 0, row.keyError);
    }
}

// An apply without the WPA commands is an apply without WPA: the profile after a WPA one joins as it says.
TEST_F(SimAdapterTest, AnApplyWithoutWpaForgetsIt)
{
    adapter = SimAdapter(wpaWorld());
    ASSERT_EQ(joinWpa("Home2", WpaMode::Wpa2Personal, "correct horse").back(), 15);
    // If the WPA mode were still in force this would be refused, as the WEP row of WpaJoinOutcomes
    // shows.
    EXPECT_EQ(join("Secret", 1, "KEY12", 1).back(), 15);
    query(CMD_WEP_KEY_ERROR);
    EXPECT_EQ(block.data()[0], 0) << "WEP, with its key";
    EXPECT_EQ(join("Home2", 1), (std::vector<uint16_t>{0, 1, 5})) << "an open profile for a WPA2 network";
    EXPECT_EQ(join("Open", 1).back(), 15);
    // A WPA profile starts no Ad-Hoc cell of its own: it would be an open one.
    EXPECT_TRUE(setU16(CMD_WPA_MODE, 1));
    // Sent by hand because joinWpa always asks for network type 1, while this profile needs type
    // 0.
    EXPECT_TRUE(setBytes(CMD_WPA_PASSPHRASE, "correct horse"));
    // The state stays 0 through all 25 samples, where the same join without WPA goes on to 12 and
    // 15.
    EXPECT_EQ(join("MyCell", 0), (std::vector<uint16_t>{0}));
}

TEST_F(SimAdapterTest, AdHocWithNoCellStartsOne)
{
    EXPECT_EQ(join("MyCell", 0), (std::vector<uint16_t>{0, 12, 15}));
    // The 0x02 bit in the first byte marks a locally administered address, which sets the new
    // cell's BSSID apart from the world's networks, whose addresses begin with 0x00.
    EXPECT_EQ(bssid()[0], 0x02);
    ASSERT_TRUE(query(CMD_CHANNEL));
    EXPECT_EQ(block.u16(0), 9) << "the cell runs on the configured channel";
}

// The control status shows the joined name as text, U+FFFD for each byte that is not UTF-8, and its bytes as
// they are; either way it is valid JSON text.
TEST_F(SimAdapterTest, StatusShowsTheJoinedNameAsTextAndAsBytes)
{
    // Names that are not in the world use type 0: the adapter then starts a cell of that name, so
    // any bytes can become a joined name. The literal before "A" is split because the hex escape
    // would otherwise swallow the A.
    const struct
    {
        std::string ssid;
        uint16_t type;
        const char* text;
        const char* hex;
    } rows[] = {
        {"Open", 1, "Open", "4f70656e"},
        {"Caf\xe8", 0, "Caf\uFFFD", "436166e8"},
        {"\xff\xfe"
         "A",
         0, "\uFFFD\uFFFDA", "fffe41"},
        {"Caf\xc3\xa9", 0, "Caf\u00e9", "436166c3a9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hex);
        ASSERT_EQ(join(row.ssid, row.type).back(), 15);
        const nlohmann::json status = adapter.status();
        EXPECT_EQ(status["ssid"], row.text);
        EXPECT_EQ(status["ssid_hex"], row.hex);
        // By default dump throws on a string that is not valid UTF-8, so this proves the
        // replacement left no stray byte.
        EXPECT_NO_THROW(static_cast<void>(status.dump()));
    }
}

TEST_F(SimAdapterTest, RadioOffDropsTheLinkUntilTheNextApply)
{
    ASSERT_EQ(join("Open", 1).back(), 15);
    ASSERT_TRUE(setU16(CMD_RADIO, 0));
    query(CMD_CONNECTION_STATE);
    EXPECT_EQ(block.u16(0), 0);
    query(CMD_RADIO_STATE, 2);
    EXPECT_EQ(block.data()[0], 0);
    ASSERT_TRUE(setU16(CMD_RADIO, 1));
    // Longer than the two and a half seconds join watches, so a link that came back by itself
    // would be seen.
    now += 3s;
    query(CMD_CONNECTION_STATE);
    EXPECT_EQ(block.u16(0), 0);
    EXPECT_EQ(join("Open", 1).back(), 15);
}

TEST_F(SimAdapterTest, SurveyRepliesWithScanEntries)
{
    // Sixteen fillers with last bytes 100 to 115 join the four networks of the world, making 20.
    // They are added behind them, so entries 0 to 3 stay the ones checked below.
    for (uint8_t i = 0; i < 16; ++i)
        adapter.addNetwork(Network(static_cast<uint8_t>(100 + i), "Filler", false, 2, 10));
    block.setCode(CMD_SCAN);
    ASSERT_TRUE(adapter.exchange(IOCTL_SET, block.bytes.data(), now));
    ASSERT_TRUE(query(CMD_SCAN_RESULTS));
    EXPECT_EQ(block.u32(0), 0u) << "results take a moment";
    now += 1s;
    ASSERT_TRUE(query(CMD_SCAN_RESULTS));
    EXPECT_EQ(block.u32(0), 20u) << "the count says how many were found, even past what the block holds";

    // A 4-byte count comes first, then records of 200 bytes, so entry 2 starts at byte 404.
    auto entry = [&](size_t i) { return block.data() + 4 + 200 * i; };
    EXPECT_EQ(std::string(reinterpret_cast<char*>(entry(0) + 8)), "Open");
    EXPECT_EQ(platform::GetU16(entry(0) + 40), 1);
    EXPECT_EQ(platform::GetU16(entry(0) + 44), 6);
    EXPECT_EQ(entry(0)[54], 0);
    EXPECT_EQ(platform::GetU32(entry(0) + 64), 60u);
    EXPECT_EQ(entry(1)[54], 0x10) << "WEP sets the privacy bit";
    // WEP and WPA both set the privacy bit; these bytes tell them apart. They are zero for WEP and
    // hold the TKIP cipher suite selector 00 50 f2 02 for WPA.
    EXPECT_EQ(platform::GetU32(entry(1) + 78), 0u);
    EXPECT_EQ(entry(2)[54], 0x10);
    EXPECT_EQ(std::vector<uint8_t>(entry(2) + 78, entry(2) + 82),
              (std::vector<uint8_t>{0x00, 0x50, 0xf2, 0x02}));
    EXPECT_NE(platform::GetU16(entry(3) + 40), 1) << "an IBSS";
    EXPECT_EQ(entry(0)[0], 0x00);
    EXPECT_EQ(entry(0)[5], 1);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(entry(i)[kScanEntryRsnOffset], 0) << "no RSN byte for the networks without it";
}

TEST_F(SimAdapterTest, SurveyEntriesCarryTheKeyManagement)
{
    adapter = SimAdapter(wpaWorld());
    block.setCode(CMD_SCAN);
    ASSERT_TRUE(adapter.exchange(IOCTL_SET, block.bytes.data(), now));
    now += 1s;
    ASSERT_TRUE(query(CMD_SCAN_RESULTS));
    ASSERT_EQ(block.u32(0), 7u);
    const char* texts[] = {"None", "WEP", "WPA-PSK(TKIP)", "None", "WPA2-PSK", "WPA3-SAE", "WPA2/WPA3"};
    // The driver's own decoder reads what the simulator wrote, so both sides must agree on the
    // layout. The texts follow the order of the networks in wpaWorld.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(DecodeScanEntry(block.data() + 4 + 200 * i).security, texts[i]) << i;
}

TEST_F(SimAdapterTest, SurvivesAnyBlock)
{
    // Random blocks under every control code, with catalogue codes and wild lengths, in any order.
    std::minstd_rand random(9172);
    const auto catalogue = CommandCatalogue();
    const uint32_t controls[] = {IOCTL_QUERY, IOCTL_SET, 0x222010};
    for (int i = 0; i < 20000; ++i) {
        for (auto& byte : block.bytes)
            byte = static_cast<uint8_t>(random());
        // Three blocks in four get a real command code, since a purely random code would seldom
        // get past the catalogue check.
        if (random() % 4 != 0)
            block.setCode(catalogue[random() % catalogue.size()].code);
        // Half of the blocks get a length below 40; the others keep a random 32-bit value, which
        // is usually far larger than the block.
        if (random() % 2 == 0)
            block.setLength(random() % 40);
        // The result is ignored, as refusal and success are both fine here; what counts is that
        // the adapter still answers afterwards.
        adapter.exchange(controls[random() % 3], block.bytes.data(), now);
        // Steps of up to 299 ms let joins and surveys started by random commands move on between
        // blocks.
        now += std::chrono::milliseconds(random() % 300);
    }
    EXPECT_TRUE(query(CMD_MAC_ADDRESS));
}

TEST_F(SimAdapterTest, ControlSettingsReachTheReplies)
{
    std::string error;
    ASSERT_EQ(join("Open", 1).back(), 15);
    ASSERT_TRUE(adapter.set("signal", "90", now, &error));
    ASSERT_TRUE(adapter.set("link-quality", "40", now, &error));
    query(CMD_LINK_QUALITY);
    EXPECT_NEAR(block.data()[0], 40, 3);
    EXPECT_NEAR(block.u32(4), 90u, 2);
    // The setting overrides the state the join reached, so the reply changes from 15 to 7 without
    // any new apply.
    ASSERT_TRUE(adapter.set("connection-state", "7", now, &error));
    query(CMD_CONNECTION_STATE);
    EXPECT_EQ(block.u16(0), 7);
    ASSERT_TRUE(adapter.set("radio-state", "0", now, &error));
    query(CMD_RADIO_STATE, 2);
    EXPECT_EQ(block.data()[0], 0);
    EXPECT_FALSE(adapter.set("signal", "300", now, &error));
    EXPECT_FALSE(adapter.set("volume", "1", now, &error));
    // The error text checked is that of the last call, the unknown name "volume", not that of the
    // signal value refused before it.
    EXPECT_NE(error.find("unknown setting"), std::string::npos);
}

} // namespace
