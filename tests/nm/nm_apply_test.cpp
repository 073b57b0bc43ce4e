// The utility's downloads through k9172nm: the NetworkManager connection each kind of profile becomes, the
// update of that connection on the next apply, the desktop's saved WPA connection used for an open profile,
// the radio, and the values kept because NetworkManager has no setting for them. No secret in its output.

#include "driver/driver_commands.h"
#include "driver/status_logic.h"
#include "profiles/settings_download.h"
#include "tests/nm/nm_fixture.h"

#include <QDBusMessage>
#include <QDBusObjectPath>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <functional>

namespace {

using namespace driver;
using namespace testing_support;
using profiles::AdapterSettings;
using profiles::KeyBytes;

// Applies adapter profiles through DownloadSettings and checks what a mock NetworkManager was
// asked to do. A record built by Profile and Wep goes to k9172nm, which turns it into D-Bus calls;
// the mock records these, and the tests compare their arguments. The way back is checked with
// driver commands that report the connection state, the key error and the radio. Calls and state
// changes can arrive after a download has returned, so the tests wait for them before comparing,
// and watch for a fixed time where nothing may happen. Several tests also search k9172nm's output
// for the key.
std::string UserName()
{
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_name : "";
}

std::string Hex(const KeyBytes& bytes, bool upper)
{
    static const char* digits[] = {"0123456789abcdef", "0123456789ABCDEF"};
    std::string text;
    for (uint8_t byte : bytes) {
        text.push_back(digits[upper][byte >> 4]);
        text.push_back(digits[upper][byte & 15]);
    }
    return text;
}

// A WEP key as NetworkManager takes it with key type 1: 10 or 26 hexadecimal digits, or 5 or 13 characters.
KeyBytes KeyFrom(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // Length and digits both have to fit. A 13-character key such as MillhouseKey1 is taken as it
    // stands, while 10 hexadecimal digits become 5 bytes, so either spelling of one key compares
    // equal.
    const bool hex = (bytes.size() == 10 || bytes.size() == 26) &&
                     std::all_of(bytes.begin(), bytes.end(), [](char c) { return std::isxdigit(c); });
    const QByteArray key = hex ? QByteArray::fromHex(bytes) : bytes;
    return KeyBytes(key.begin(), key.end());
}

AdapterSettings Profile(const std::string& ssid, uint16_t networkType = 1)
{
    AdapterSettings record;
    record.SSID = ssid;
    record.NetworkType = networkType;
    record.Channel = 6;
    record.TxRate = 15;
    return record;
}

// keyId counts from 0 and must be at most 3, as it indexes the four key fields: 2 fills Key3, sets
// KeyInfo to 4 and is expected back as wep-tx-keyidx 2. An auth of 1 becomes shared, 0 becomes
// open. The record is taken by value, so the caller's copy stays without a key.
AdapterSettings Wep(AdapterSettings record, uint16_t keyId, KeyBytes key, uint16_t auth)
{
    record.WepControl = 1;
    record.WepKeyID = keyId;
    record.AuthAlgorithm = auth;
    KeyBytes* keys[] = {&record.Key1, &record.Key2, &record.Key3, &record.Key4};
    *keys[keyId] = std::move(key);
    record.KeyInfo = static_cast<uint16_t>(1u << keyId);
    return record;
}

std::string Text(const QByteArray& bytes)
{
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

class NmApplyTest : public NmFixture
{
protected:
    // True means that the record was sent, not that NetworkManager has acted on it; Asked or
    // Becomes has to follow.
    bool Download(const AdapterSettings& record) { return profiles::DownloadSettings(record).sent; }

    // The settings of the one connection NetworkManager was asked to add and activate.
    NmSettings AddedSettings()
    {
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. With
        // no call recorded, the empty map lets the caller's comparisons fail without reading from
        // an empty list.
        const auto calls = nm.calls(nm::kManager, "AddAndActivateConnection");
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? NmSettings{} : SettingsFrom(calls.front().at(0));
    }
    bool Asked(const char* method, size_t count = 1)
    {
        // The wait ends as soon as the number matches; a later extra call needs a check of its
        // own, such as the one in AddedSettings.
        return WaitUntil([&] { return nm.calls(nm::kManager, method).size() == count; });
    }
    void ExpectNoSecret(const KeyBytes& key)
    {
        // The key must not be empty, since an empty text is found in any output. The raw bytes and
        // both hexadecimal spellings are searched, because NetworkManager takes a key in either
        // form.
        const std::string said = Said();
        for (const std::string& form : {std::string(key.begin(), key.end()), Hex(key, false), Hex(key, true)})
            EXPECT_EQ(said.find(form), std::string::npos) << "k9172nm shows a WEP key";
    }
};

TEST_F(NmApplyTest, EachKindOfProfileBecomesItsOwnConnection)
{
    const KeyBytes hex40{0x12, 0x34, 0x56, 0x78, 0x9A};
    const KeyBytes ascii104{'M', 'i', 'l', 'l', 'h', 'o', 'u', 's', 'e', 'K', 'e', 'y', '1'};
    // Two bytes that UTF-8 never contains, five characters and the 25 bytes 0x80 to 0x98 make 32,
    // the longest SSID that 802.11 allows.
    std::string wide("\xFF\xFEK9172");
    for (int byte = 0x80; byte < 0x99; ++byte)
        wide.push_back(static_cast<char>(byte));
    AdapterSettings adhoc = Profile("Picnic", 0);
    adhoc.Channel = 3;
    AdapterSettings powerSave = Profile("Orchard");
    powerSave.PSMode = 1;

    const struct
    {
        const char* what;
        AdapterSettings record;
        std::string mode;
        int channel;         // Ad-Hoc only; -1 for none
        const char* authAlg; // nullptr: no security setting
        int keyIndex;
        KeyBytes key;
        uint powersave; // 2 disable, 3 enable
    } rows[] = {
        {"open infrastructure", Profile("Orchard"), "infrastructure", -1, nullptr, 0, {}, 2},
        {"WEP 40-bit hexadecimal, shared key, third key", Wep(Profile("Millhouse"), 2, hex40, 1),
         "infrastructure", -1, "shared", 2, hex40, 2},
        {"WEP 104-bit ASCII, open system, first key", Wep(Profile("Millhouse"), 0, ascii104, 0),
         "infrastructure", -1, "open", 0, ascii104, 2},
        {"Ad-Hoc on channel 3", adhoc, "adhoc", 3, nullptr, 0, {}, 2},
        {"a 32-byte SSID that is not UTF-8", Profile(wide), "infrastructure", -1, nullptr, 0, {}, 2},
        {"power saving", powerSave, "infrastructure", -1, nullptr, 0, {}, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh NetworkManager for each row, so that each apply is a first one.
        driver::CloseAdapter();
        // The adapter is closed before its NetworkManager goes away, and opened again only when
        // k9172nm has found the new one's adapter. The open is retried until it succeeds, as the
        // rest of the row needs an answering driver.
        nm.stopMock();
        ASSERT_TRUE(nm.startMock());
        ASSERT_TRUE(k9172nm->waitForAdapter());
        ASSERT_TRUE(WaitUntil([] { return driver::ReopenAdapter(); }));

        ASSERT_TRUE(Download(row.record));
        ASSERT_TRUE(Asked("AddAndActivateConnection"));
        const NmSettings settings = AddedSettings();
        const QVariantMap wireless = settings.value("802-11-wireless");
        // Compared as bytes, because the SSID that is not UTF-8 would not survive a conversion to
        // QString as UTF-8.
        EXPECT_EQ(Text(BytesFrom(wireless.value("ssid"))), row.record.SSID);
        EXPECT_EQ(wireless.value("mode").toString().toStdString(), row.mode);
        EXPECT_EQ(wireless.value("powersave").toUInt(), row.powersave);
        if (row.channel >= 0) {
            EXPECT_EQ(wireless.value("band").toString(), "bg");
            EXPECT_EQ(wireless.value("channel").toUInt(), static_cast<uint>(row.channel));
        }
        const QVariantMap connection = settings.value("connection");
        EXPECT_EQ(connection.value("type").toString(), "802-11-wireless");
        EXPECT_TRUE(connection.value("id").toString().startsWith("K9172A "));
        // The other rows, among them the SSID that is not UTF-8, are held to the prefix alone.
        if (row.record.SSID == "Orchard") {
            EXPECT_EQ(connection.value("id").toString(), "K9172A Orchard");
        }
        // This permission limits the connection to the user running the test, where an empty list
        // would open it to all users of the machine.
        EXPECT_EQ(connection.value("permissions").toStringList(),
                  QStringList{QString::fromStdString("user:" + UserName())});
        if (row.authAlg) {
            ASSERT_TRUE(settings.contains("802-11-wireless-security"));
            const QVariantMap security = settings.value("802-11-wireless-security");
            // For NetworkManager the value none means static WEP keys, not the absence of
            // security; an open network is one without this whole group, as the other branch
            // checks.
            EXPECT_EQ(security.value("key-mgmt").toString(), "none");
            EXPECT_EQ(security.value("auth-alg").toString(), row.authAlg);
            EXPECT_EQ(security.value("wep-tx-keyidx").toUInt(), static_cast<uint>(row.keyIndex));
            EXPECT_EQ(security.value("wep-key-type").toUInt(), 1u);
            const QString keyName = QStringLiteral("wep-key%1").arg(row.keyIndex);
            EXPECT_EQ(KeyFrom(security.value(keyName).toString()), row.key);
            for (int other = 0; other < 4; ++other) {
                if (other != row.keyIndex) {
                    EXPECT_FALSE(security.contains(QStringLiteral("wep-key%1").arg(other)));
                }
            }
            ExpectNoSecret(row.key);
        } else {
            EXPECT_FALSE(settings.contains("802-11-wireless-security"));
        }
        EXPECT_TRUE(Becomes(CMD_CONNECTION_STATE, kConnected));
    }
}

TEST_F(NmApplyTest, AWepKeyThatNetworkManagerRejectsIsTheWepKeyError)
{
    // NetworkManager rejects a key while it activates: the activation is held at "config" meanwhile.
    ASSERT_EQ(nm.control("SetActivationHeld", {true}).type(), QDBusMessage::ReplyMessage);
    const KeyBytes key{0x12, 0x34, 0x56, 0x78, 0x9A};
    const struct
    {
        const char* what;
        AdapterSettings record;
        uint state;
        uint reason;
        // A key error needs a WEP profile and a cause that points at the key, either a failure
        // with reason 7 or a request for the key. The last two rows take away one condition each:
        // reason 53 with WEP, and reason 7 without it.
        bool keyError;
    } rows[] = {
        {"WEP, the activation fails for want of secrets", Wep(Profile("Millhouse"), 0, key, 0), nm::kFailed,
         7, true},
        {"WEP, NetworkManager asks for the key again", Wep(Profile("Millhouse"), 0, key, 1), nm::kNeedAuth, 0,
         true},
        {"WEP, the access point is out of reach", Wep(Profile("Millhouse"), 0, key, 0), nm::kFailed, 53,
         false},
        {"no WEP, the activation fails", Profile("Picnic", 0), nm::kFailed, 7, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(Download(row.record));
        // The state set below has to hit this row's activation, so the row first waits until that
        // is under way. The check after it also shows that an error from the row before has been
        // cleared.
        ASSERT_TRUE(Becomes(CMD_CONNECTION_STATE, 4)) << "activating";
        EXPECT_EQ(AskByte(CMD_WEP_KEY_ERROR, 0), 0) << "a new activation starts without one";
        ASSERT_TRUE(nm.setDeviceState(row.state, row.reason));
        // An expected error ends the wait early; its absence can be shown only by watching for the
        // full two seconds.
        if (row.keyError)
            EXPECT_TRUE(WaitUntil([] { return AskByte(CMD_WEP_KEY_ERROR, 0) > 0; }));
        else
            EXPECT_FALSE(WaitUntil([] { return AskByte(CMD_WEP_KEY_ERROR, 0) != 0; }, 2000));
    }
}

TEST_F(NmApplyTest, EachStateIsReadWithItsOwnReason)
{
    // NetworkManager tells a change as the State property, the StateReason property and StateChanged. A
    // state read with the reason of the state before it would make a failure for an access point out of
    // reach, after a timeout, into a refused WEP key.
    ASSERT_EQ(nm.control("SetActivationHeld", {true}).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(Download(Wep(Profile("Millhouse"), 0, {0x12, 0x34, 0x56, 0x78, 0x9A}, 0)));
    ASSERT_TRUE(Becomes(CMD_CONNECTION_STATE, 4)) << "activating";
    // The two changes follow without a wait between them, so the second may come while k9172nm
    // still reads the first. Were reason 11 paired with the failed state, the outcome would be a
    // key error instead of state 3.
    ASSERT_TRUE(nm.setDeviceState(nm::kDisconnected, 11)); // the supplicant timed out
    ASSERT_TRUE(nm.setDeviceState(nm::kFailed, 53));       // the network is not there
    EXPECT_TRUE(Becomes(CMD_CONNECTION_STATE, 3)) << "join timeout, the failure's own reason";
    EXPECT_EQ(AskByte(CMD_WEP_KEY_ERROR, 0), 0);
}

TEST_F(NmApplyTest, TheNextApplyUpdatesTheSameConnectionAndActivatesIt)
{
    const KeyBytes first{0x12, 0x34, 0x56, 0x78, 0x9A};
    const KeyBytes second{0xA1, 0xB2, 0xC3, 0xD4, 0xE5};
    ASSERT_TRUE(Download(Wep(Profile("Millhouse"), 0, first, 0)));
    ASSERT_TRUE(Asked("AddAndActivateConnection"));
    const QStringList before = nm.savedConnections();

    // Slot, key and authentication all differ from the first apply, so a value left over from it
    // shows up.
    ASSERT_TRUE(Download(Wep(Profile("Millhouse"), 1, second, 1)));
    ASSERT_TRUE(Asked("ActivateConnection"));
    EXPECT_EQ(nm.calls(nm::kManager, "AddAndActivateConnection").size(), 1u) << "no second connection";
    EXPECT_EQ(nm.savedConnections(), before);
    // Taken from the activation itself, so that the updated connection is proved to be the one
    // activated.
    const QString path =
        nm.calls(nm::kManager, "ActivateConnection").front().at(0).value<QDBusObjectPath>().path();
    const auto updates = nm.calls(path, "Update");
    ASSERT_EQ(updates.size(), 1u) << path.toStdString();
    const QVariantMap security = SettingsFrom(updates.front().at(0)).value("802-11-wireless-security");
    EXPECT_EQ(security.value("auth-alg").toString(), "shared");
    EXPECT_EQ(security.value("wep-tx-keyidx").toUInt(), 1u);
    EXPECT_EQ(KeyFrom(security.value("wep-key1").toString()), second);
    EXPECT_EQ(nm.savedSettings(path).value("connection").value("id").toString(), "K9172A Millhouse");
    // Both are searched for, since the replaced key passed through k9172nm too.
    ExpectNoSecret(first);
    ExpectNoSecret(second);
}

TEST_F(NmApplyTest, AnOpenProfileForASavedWpaNetworkActivatesTheSavedConnection)
{
    // An index past the end gives an empty path here, and the name check that follows then stops
    // the test.
    const QString harbour = nm.savedConnections().value(1);
    ASSERT_EQ(nm.savedSettings(harbour).value("connection").value("id").toString(), "Harbour");
    ASSERT_TRUE(Download(Profile("Harbour")));
    ASSERT_TRUE(Asked("ActivateConnection"));
    const auto activation = nm.calls(nm::kManager, "ActivateConnection").front();
    EXPECT_EQ(activation.at(0).value<QDBusObjectPath>().path(), harbour);
    EXPECT_TRUE(nm.calls(nm::kManager, "AddAndActivateConnection").empty());
    EXPECT_TRUE(nm.calls(harbour, "Update").empty()) << "the desktop's connection stays as it was";
    EXPECT_TRUE(nm.calls(harbour, "GetSecrets").empty()) << "its secrets stay with NetworkManager";
    EXPECT_TRUE(Becomes(CMD_CONNECTION_STATE, kConnected));
    EXPECT_EQ(Said().find(nm::kHarbourPsk), std::string::npos);
}

TEST_F(NmApplyTest, AnOpenProfileForAnUnsavedWpaNetworkDoesNotJoinAndTouchesNothing)
{
    const QStringList before = nm.savedConnections();
    ASSERT_TRUE(Download(Profile("Lighthouse")));
    // The download's last exchange has been answered; give NetworkManager's calls, if any, time to arrive.
    ASSERT_TRUE(Download(Profile("Lighthouse")));
    EXPECT_FALSE(WaitUntil(
        [&] {
            return !nm.calls(nm::kManager, "AddAndActivateConnection").empty() ||
                   !nm.calls(nm::kManager, "ActivateConnection").empty();
        },
        3000))
        << "no connection is made or activated";
    EXPECT_EQ(nm.savedConnections(), before);
    for (const QString& path : before)
        EXPECT_TRUE(nm.calls(path, "Update").empty() && nm.calls(path, "Delete").empty());
    EXPECT_NE(AskU16(CMD_SSID).value_or(0), 0u);
}

TEST_F(NmApplyTest, AConnectionNetworkManagerRefusesLeavesK9172nmAnsweringAndSaysWhy)
{
    // From here the mock answers this one method with the named D-Bus error; the reply to the
    // control call only tells that the mock has accepted the order.
    const auto failing =
        nm.control("FailMethod", {nm::kManager, nm::kManagerIface, "AddAndActivateConnection",
                                  "org.freedesktop.NetworkManager.Settings.Connection.InvalidProperty"});
    ASSERT_EQ(failing.type(), QDBusMessage::ReplyMessage) << failing.errorMessage().toStdString();
    const KeyBytes key{0x12, 0x34, 0x56, 0x78, 0x9A};
    ASSERT_TRUE(Download(Wep(Profile("Millhouse"), 0, key, 0)));
    EXPECT_TRUE(WaitUntil([&] { return Said().find("InvalidProperty") != std::string::npos; }))
        << "the status names the last NetworkManager error";
    EXPECT_TRUE(Becomes(CMD_CONNECTION_STATE, 2)) << "the join refused, not the previous network's state:\n"
                                                  << Said();
    EXPECT_TRUE(Ask(CMD_SCAN_RESULTS));
    ExpectNoSecret(key);
}

TEST_F(NmApplyTest, RadioOffAndOnSetWirelessEnabled)
{
    DriverCommandBlock block;
    ASSERT_TRUE(SetU16(block, CMD_RADIO, 0));
    // First NetworkManager's own property, then the radio state as k9172nm reports it: the second
    // follows from the first and may lag behind, hence its own wait.
    ASSERT_TRUE(
        WaitUntil([&] { return nm.property(nm::kManager, nm::kManagerIface, "WirelessEnabled") == false; }));
    EXPECT_TRUE(WaitUntil([] { return AskByte(CMD_RADIO_STATE, 0, 2) == 0; }));
    EXPECT_TRUE(Becomes(CMD_CONNECTION_STATE, 0));

    ASSERT_TRUE(SetU16(block, CMD_RADIO, 1));
    ASSERT_TRUE(
        WaitUntil([&] { return nm.property(nm::kManager, nm::kManagerIface, "WirelessEnabled") == true; }));
    EXPECT_TRUE(WaitUntil([] { return AskByte(CMD_RADIO_STATE, 0, 2) > 0; }));
    const auto sets = nm.calls(nm::kManager, "Set");
    // Exactly one call for each switch. The arguments of a D-Bus property Set are interface, name
    // and value, so index 1 is the name and 2 the value.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].at(1).toString(), "WirelessEnabled");
    EXPECT_EQ(sets[0].at(2).toBool(), false);
    EXPECT_EQ(sets[1].at(2).toBool(), true);
}

TEST_F(NmApplyTest, ARefusedRadioSwitchFailsAndLeavesTheRadioAsItWas)
{
    ASSERT_EQ(nm.control("RefuseWirelessEnabled", {"no"}).type(), QDBusMessage::ReplyMessage);
    DriverCommandBlock block;
    // NetworkManager has said it would refuse: the command fails as soon as k9172nm has heard it.
    EXPECT_TRUE(WaitUntil([&] { return !SetU16(block, CMD_RADIO, 0); }, 3000))
        << "a refusal makes the command fail";
    // Attempts made before the refusal was known may have reported success, so the property is
    // checked and not just the command's result.
    EXPECT_EQ(nm.property(nm::kManager, nm::kManagerIface, "WirelessEnabled"), true);
    EXPECT_GT(AskByte(CMD_RADIO_STATE, 0, 2), 0);
    EXPECT_EQ(AskU16(CMD_CONNECTION_STATE), kConnected);
}

TEST_F(NmApplyTest, ARadioSwitchRefusedOnAuthorizationLeavesTheRadioAsItWas)
{
    // NetworkManager asks for authorization, which is refused after the command's reply.
    ASSERT_EQ(nm.control("RefuseWirelessEnabled", {"auth"}).type(), QDBusMessage::ReplyMessage);
    DriverCommandBlock block;
    // The result is left unchecked, because the refusal comes only after the reply. The test waits
    // for the Set call and then for the error, since before that an unchanged radio would prove
    // nothing.
    SetU16(block, CMD_RADIO, 0);
    ASSERT_TRUE(WaitUntil([&] { return nm.calls(nm::kManager, "Set").size() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return Said().find("PermissionDenied") != std::string::npos; }))
        << "the status names the last NetworkManager error";
    EXPECT_EQ(nm.property(nm::kManager, nm::kManagerIface, "WirelessEnabled"), true);
    EXPECT_GT(AskByte(CMD_RADIO_STATE, 0, 2), 0) << "the radio state tells the truth";
    EXPECT_EQ(AskU16(CMD_CONNECTION_STATE), kConnected);
}

TEST_F(NmApplyTest, ValuesWithoutASettingAreKeptAndShown)
{
    AdapterSettings record = Profile("Orchard");
    // No two of the eight values are equal, so one kept under another's name fails too; even the
    // two thresholds are one apart.
    record.FragThreshold = 2345;
    record.RTSThreshold = 2344;
    record.AtimWindow = 7;
    record.BeaconInterval = 150;
    record.DataRetry = 9;
    record.RtsRetry = 11;
    record.AntennaDvsity = 1;
    record.PSLevel = 2;
    ASSERT_TRUE(Download(record));
    ASSERT_TRUE(Asked("AddAndActivateConnection"));
    const NmSettings settings = AddedSettings();
    const QVariantMap wireless = settings.value("802-11-wireless");
    for (const char* unset : {"rts-threshold", "fragment-threshold", "tx-power"})
        EXPECT_FALSE(wireless.contains(unset)) << unset;

    const nlohmann::json status = NmStatus();
    ASSERT_FALSE(status.is_discarded()) << Nm({"status"}).out;
    const nlohmann::json kept = status["driver"]["applied"]["kept_not_applied"];
    const std::pair<const char*, int> rows[] = {
        {"frag_threshold", 2345}, {"rts_threshold", 2344}, {"atim_window", 7}, {"beacon_interval", 150},
        {"data_retry", 9},        {"rts_retry", 11},       {"antenna", 1},     {"ps_level", 2}};
    // A missing entry reads as -1, which equals none of the expected values.
    for (const auto& [name, value] : rows)
        EXPECT_EQ(kept.value(name, -1), value) << name << " in " << kept.dump();
}

TEST_F(NmApplyTest, ExternalConfigurationNeverDropsTheConnection)
{
    DriverCommandBlock block;
    ASSERT_TRUE(SetU16(block, CMD_EXTERNAL_CONFIG, 1, false));
    // The wait is meant to run out: either sign of a drop would end it early. The call record
    // catches a deactivation that is already over by the time the state is polled.
    EXPECT_FALSE(WaitUntil(
        [&] {
            return !nm.calls(nm::kManager, "DeactivateConnection").empty() ||
                   AskU16(CMD_CONNECTION_STATE) != kConnected;
        },
        2000));
}

} // namespace
