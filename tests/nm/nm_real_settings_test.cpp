// The connections k9172nm makes, against Debian's own NetworkManager (no Wi-Fi device: settings only): every
// kind the utility can download is accepted by AddConnection and by k9172nm's Update, and what GetSettings
// and GetSecrets give back holds what was meant; the kinds NetworkManager cannot use are never sent; an
// update keeps what the user and NetworkManager added; the own connection is told apart by its SSID's bytes.

#include "driver/driver_commands.h"
#include "nm/mapping/connection_settings.h"
#include "nm/mapping/value_mapping.h"
#include "nm/settings_marshalling.h"
#include "tests/nm/real_network_manager_fixture.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QUuid>

#include <string>
#include <vector>

namespace {

using namespace testing_support;
using driverside::DriverParameters;

// Each plan below is made for this user, and ExpectHolds spells the same name out in its
// permission entry "user:ann:", so the two change together.
constexpr const char* kUser = "ann";
const QString kWireless = QStringLiteral("802-11-wireless");
const QString kSecurity = QStringLiteral("802-11-wireless-security");

using RealSettingsTest = RealNetworkManagerTest;

// The other fields keep their defaults, which the tests take as an open network in infrastructure
// mode. Wep, Wpa and AdHoc take such a value by copy and return it changed, so they can be nested:
// Wep(AdHoc(Download(...), 6), 2, 13, 1) is an Ad-Hoc network with WEP.
DriverParameters Download(const std::string& ssid)
{
    DriverParameters p;
    p.ssid = ssid;
    return p;
}

// The index counts from 0 and is used directly as a subscript of keys, so it must name an existing
// slot; a test that wants an index out of range sets wepKeyId afterwards. Neither index nor length
// is checked here, and a length of 0 leaves WEP on with an empty key.
DriverParameters Wep(DriverParameters p, uint16_t index, size_t bytes, uint16_t auth)
{
    p.wepControl = 1;
    p.wepKeyId = index;
    p.authAlgorithm = auth;
    // Each byte differs from its neighbours, so a shifted or shortened key would show up in the
    // comparison: 5 bytes give 30 37 3e 45 4c, and 13 bytes run on to 84.
    for (size_t i = 0; i < bytes; ++i)
        p.keys[index].push_back(static_cast<uint8_t>(0x30 + i * 7));
    return p;
}

// The passphrase is copied as it stands, with no check of its length or characters, because the
// refusal rows need to pass ones that are too short, empty or not hexadecimal.
DriverParameters Wpa(DriverParameters p, driver::WpaMode mode, const std::string& passphrase)
{
    p.wpaMode = static_cast<uint16_t>(mode);
    p.wpaPassphrase.assign(passphrase.begin(), passphrase.end());
    return p;
}

// A networkType of 0 is what ExpectHolds reads as Ad-Hoc. The channel keeps its full 16 bits so
// that a value such as 262 reaches PlanApply uncut.
DriverParameters AdHoc(DriverParameters p, uint16_t channel)
{
    p.networkType = 0;
    p.channel = channel;
    return p;
}

// A Wi-Fi device's snapshot with no access points in range and no saved connections.
::nm::NmSnapshot NoNetworks()
{
    ::nm::NmSnapshot snapshot;
    snapshot.present = true;
    // The real daemon has no Wi-Fi device, so the one PlanApply needs is supplied here,
    // default-constructed. Tests that expect an existing connection to be found add it to
    // savedConnections on the returned copy.
    snapshot.device = ::nm::WifiDevice{};
    return snapshot;
}

::nm::ConnectionMap Created(const ::nm::ConnectionSettings& settings)
{
    ::nm::ConnectionMap map = ::nm::ToDBus(settings);
    // ToDBus's map gets a fresh UUID on each call, because NetworkManager tells connections apart
    // by it and two of them here may share an id. The braces are left off since NetworkManager
    // uses the plain 36-character form.
    map[QStringLiteral("connection")].insert(QStringLiteral("uuid"),
                                             QUuid::createUuid().toString(QUuid::WithoutBraces));
    return map;
}

// k9172nm's Update: the connection's current settings with its own keys written over them.
QString UpdateAsK9172nm(const RealNetworkManager& daemon, const QString& path,
                        const ::nm::ConnectionSettings& made)
{
    // NetworkManager's Update replaces the whole connection, so whatever is not sent back would be
    // lost; that is why the current settings are read first and merged. GetSettings leaves secrets
    // out, so the key or passphrase has to come from the new settings. An empty string returned
    // means success.
    const ::nm::ConnectionMap now = daemon.settings(path);
    return daemon.update(path, ::nm::Updated(now, ::nm::UpdateOwnConnection(::nm::FromDBus(now), made)));
}

// The secrets of the security section, as only root gets them.
QVariantMap Secrets(const RealNetworkManager& daemon, const QString& path)
{
    // The reply is keyed by section name even though one section was asked for, hence the last
    // lookup. An error or an empty reply gives an empty map, so the caller's comparison with the
    // expected key fails instead of reading a missing argument.
    const QDBusMessage reply =
        daemon.call(path, testing_support::nm::kConnectionIface, QStringLiteral("GetSecrets"), {kSecurity});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return SettingsFrom(reply.arguments().at(0)).value(kSecurity);
}

// Gives two lower-case digits a byte, the form in which a WEP key is expected back from
// GetSecrets: the 5-byte test key becomes 30373e454c.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
        .toHex()
        .toStdString();
}

// What NetworkManager holds is what the download meant.
void ExpectHolds(const RealNetworkManager& daemon, const QString& path, const DriverParameters& p)
{
    // The settings are read from the daemon afresh, so the checks see what it stored and not the
    // map that was sent. The tests call this after an add as well as after an update.
    const NmSettings held = daemon.settings(path);
    const QVariantMap connection = held.value(QStringLiteral("connection"));
    const QVariantMap wireless = held.value(kWireless);
    EXPECT_EQ(connection.value(QStringLiteral("id")).toString().toStdString(), ::nm::OwnConnectionId(p.ssid));
    EXPECT_EQ(connection.value(QStringLiteral("permissions")).toStringList(),
              QStringList{QStringLiteral("user:ann:")})
        << "this user only";
    // The SSID is compared as bytes, with its length, because it need not be valid text; the id
    // above is only a readable name made from it.
    EXPECT_EQ(BytesFrom(wireless.value(QStringLiteral("ssid"))).toStdString(), p.ssid);
    const bool adhoc = p.networkType == 0;
    EXPECT_EQ(wireless.value(QStringLiteral("mode")).toString(), adhoc ? "adhoc" : "infrastructure");
    // A missing key reads as 0 through toUInt, so for infrastructure mode this holds whether the
    // channel is absent or stored as 0.
    EXPECT_EQ(wireless.value(QStringLiteral("channel")).toUInt(), adhoc ? p.channel : 0u);
    EXPECT_EQ(wireless.value(QStringLiteral("powersave")).toUInt(),
              p.psMode ? ::nm::kPowersaveEnable : ::nm::kPowersaveDisable);
    // Both address families follow the network mode. This does not hold once a user has set the
    // addressing by hand, so the test with a manual IPv4 method checks its values one by one
    // instead of calling this function.
    for (const char* section : {"ipv4", "ipv6"})
        EXPECT_EQ(held.value(QLatin1String(section)).value(QStringLiteral("method")).toString(),
                  adhoc ? "link-local" : "auto")
            << section;
    // The kinds are told apart in order: WPA first, then open, and WEP is what remains. Each
    // earlier branch returns, so the WEP checks at the end never run for the other two.
    if (driverside::WpaOn(p)) {
        const QVariantMap security = held.value(kSecurity);
        EXPECT_EQ(security.value(QStringLiteral("key-mgmt")).toString().toStdString(), ::nm::WpaKeyMgmt(p));
        EXPECT_FALSE(security.contains(QStringLiteral("psk"))) << "GetSettings gives no secret";
        EXPECT_EQ(Secrets(daemon, path).value(QStringLiteral("psk")).toString().toStdString(),
                  std::string(p.wpaPassphrase.begin(), p.wpaPassphrase.end()));
        return;
    }
    // An open network must have no security section at all, not merely an empty one.
    if (!::nm::WepOn(p)) {
        EXPECT_FALSE(held.contains(kSecurity));
        return;
    }
    const QVariantMap security = held.value(kSecurity);
    EXPECT_EQ(security.value(QStringLiteral("key-mgmt")).toString(), "none");
    // Shared key authentication is expected in infrastructure mode alone. The row that asks for it
    // in Ad-Hoc mode has authAlgorithm 1 and networkType 0, and so must be held as "open".
    EXPECT_EQ(security.value(QStringLiteral("auth-alg")).toString(),
              p.authAlgorithm == 1 && !adhoc ? "shared" : "open");
    EXPECT_EQ(security.value(QStringLiteral("wep-tx-keyidx")).toUInt(), p.wepKeyId);
    // NetworkManager numbers its WEP keys from 0, as wepKeyId does, while the row names count from
    // 1: "key 3" has wepKeyId 2 and is stored as wep-key2.
    const QString key = QStringLiteral("wep-key") + QString::number(p.wepKeyId);
    EXPECT_FALSE(security.contains(key)) << "GetSettings gives no secret";
    EXPECT_EQ(Secrets(daemon, path).value(key).toString().toStdString(), Hex(p.keys[p.wepKeyId]));
}

TEST_F(RealSettingsTest, EveryKindOfDownloadIsAcceptedAndHeldAsMeant)
{
    // The byte 0xff never occurs in UTF-8, and 0xc3 opens a two-byte sequence that 0xff cannot
    // finish, so no part of this name decodes. 32 bytes is also the longest SSID there is.
    std::string odd(32, '\xff');
    odd[0] = '\xc3';
    auto powerSave = Download("Orchard");
    powerSave.psMode = 1;
    // The passphrase rows sit on the limits: 8 characters, then 63 (a space and 32 punctuation
    // characters plus 30 letters), then 64 hexadecimal digits, which stand for the key itself.
    const struct
    {
        const char* name;
        DriverParameters download;
        // The region matters for the Ad-Hoc rows, where it decides which channels PlanApply
        // accepts: 13 passes here with region 2 and 14 with region 5, whereas the refusal test has
        // 12 turned down with region 1.
        uint16_t region;
    } rows[] = {
        {"open", Download("Orchard"), 1},
        {"power save", powerSave, 1},
        {"32 bytes that are not UTF-8", Download(odd), 1},
        {"WEP 64 key 1, open system", Wep(Download("Mill"), 0, 5, 0), 1},
        {"WEP 64 key 2, shared key", Wep(Download("Mill"), 1, 5, 1), 1},
        {"WEP 64 key 3, open system", Wep(Download("Mill"), 2, 5, 0), 1},
        {"WEP 64 key 4, shared key", Wep(Download("Mill"), 3, 5, 1), 1},
        {"WEP 128 key 1, shared key", Wep(Download("Mill"), 0, 13, 1), 1},
        {"WEP 128 key 2, open system", Wep(Download("Mill"), 1, 13, 0), 1},
        {"WEP 128 key 3, shared key", Wep(Download("Mill"), 2, 13, 1), 1},
        {"WEP 128 key 4, open system", Wep(Download("Mill"), 3, 13, 0), 1},
        {"Ad-Hoc channel 1", AdHoc(Download("Meadow"), 1), 1},
        {"Ad-Hoc channel 11", AdHoc(Download("Meadow"), 11), 1},
        {"Ad-Hoc channel 13, ETSI", AdHoc(Download("Meadow"), 13), 2},
        {"Ad-Hoc channel 14, MKK", AdHoc(Download("Meadow"), 14), 5},
        {"Ad-Hoc WEP 128, shared key asked", Wep(AdHoc(Download("Meadow"), 6), 2, 13, 1), 1},
        {"WPA2, a passphrase of 8", Wpa(Download("Light"), driver::WpaMode::Wpa2Personal, "8 chars!"), 1},
        {"WPA2, a passphrase of 63 with every punctuation character",
         Wpa(Download("Light"), driver::WpaMode::Wpa2Personal,
             std::string(" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~") + std::string(30, 'Q')),
         1},
        {"WPA2, the 64-digit key",
         Wpa(Download("Light"), driver::WpaMode::Wpa2Personal, std::string(32, 'a') + std::string(32, '7')),
         1},
        {"WPA3", Wpa(Download("Tide"), driver::WpaMode::Wpa3Personal, "spring tide 2024"), 1},
        {"WPA3, a passphrase of 63",
         Wpa(Download("Tide"), driver::WpaMode::Wpa3Personal, std::string(63, 'z')), 1},
        {"WPA2/WPA3", Wpa(Download("Quay"), driver::WpaMode::Wpa2Wpa3Personal, "either tide will do"), 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // With nothing saved in the snapshot, an acceptable download must lead to Create, whose
        // settings are then used for both the add and the update.
        const ::nm::ApplyPlan plan = ::nm::PlanApply(row.download, NoNetworks(), kUser, row.region);
        ASSERT_EQ(plan.kind, ::nm::ApplyKind::Create) << plan.reason;
        QString path;
        ASSERT_TRUE(daemon().addConnection(Created(plan.settings), &path)) << path.toStdString();
        ExpectHolds(daemon(), path, row.download);
        // Updating with the same settings must change nothing. It is still a real test, since the
        // settings read back hold no secret and the key has to be written again; the second
        // ExpectHolds would find it missing.
        EXPECT_EQ(UpdateAsK9172nm(daemon(), path, plan.settings), QString());
        ExpectHolds(daemon(), path, row.download);
        daemon().deleteConnection(path);
    }
}

TEST_F(RealSettingsTest, SettingsNetworkManagerCannotUseAreNeverSent)
{
    auto wep2Bit = Wep(Download("Mill"), 0, 5, 0);
    // The 5-byte key in slot 0 stays valid, so the refusal can come from wepControl alone.
    wep2Bit.wepControl = 3;
    wep2Bit.wep2Key.assign(16, 0x42);
    auto wep2Index = Wep(Download("Mill"), 0, 5, 0);
    // The index is changed after Wep has filled slot 0, since Wep itself would use 4 as a
    // subscript. wepControl stays 1, so the index is the only sign of WEP2.
    wep2Index.wepKeyId = 4;
    wep2Index.wep2Key.assign(16, 0x42);
    auto empty = Wep(Download("Mill"), 1, 0, 0);
    const struct
    {
        // Most rows break one rule and keep the rest acceptable, so that a refusal has a single
        // cause: the last row's channel 6 and "8 chars!" both pass in the test above, and only
        // their combination is at fault. Channel 262 is 0x106 and would pass as 6 if it were cut
        // to a byte.
        const char* name;
        DriverParameters download;
        uint16_t region;
    } rows[] = {
        {"WEP2 through WepControl", wep2Bit, 1},
        {"WEP2 through key index 4", wep2Index, 1},
        {"an empty key", empty, 1},
        {"a key of 7 bytes", Wep(Download("Mill"), 2, 7, 0), 1},
        {"a key of 16 bytes", Wep(Download("Mill"), 3, 16, 0), 1},
        {"channel 15", AdHoc(Download("Meadow"), 15), 6},
        {"channel 0", AdHoc(Download("Meadow"), 0), 1},
        {"channel 262, whose low byte is 6", AdHoc(Download("Meadow"), 262), 1},
        {"channel 12 in FCC/IC", AdHoc(Download("Meadow"), 12), 1},
        {"channel 1 in France", AdHoc(Download("Meadow"), 1), 4},
        {"a passphrase of 7", Wpa(Download("Light"), driver::WpaMode::Wpa2Personal, "7 chars"), 1},
        {"a passphrase of 64 that is not hexadecimal",
         Wpa(Download("Light"), driver::WpaMode::Wpa2Personal, std::string(64, 'g')), 1},
        {"an empty passphrase", Wpa(Download("Tide"), driver::WpaMode::Wpa3Personal, ""), 1},
        {"WPA in Ad-Hoc mode", Wpa(AdHoc(Download("Meadow"), 6), driver::WpaMode::Wpa2Personal, "8 chars!"),
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The daemon is not asked anything here: the refusal has to come from the plan, before a
        // connection could be sent. A refused plan carries a state and a reason to report, and its
        // settings stay empty.
        const ::nm::ApplyPlan plan = ::nm::PlanApply(row.download, NoNetworks(), kUser, row.region);
        EXPECT_EQ(plan.kind, ::nm::ApplyKind::Refuse);
        EXPECT_EQ(plan.refusedState, ::nm::kJoinRefusedState);
        EXPECT_FALSE(plan.reason.empty());
        EXPECT_TRUE(plan.settings.empty());
    }
}

// One entry of NetworkManager's address-data list. The prefix must be unsigned, because the
// variant's type decides the D-Bus type that is sent.
QVariantMap AddressData(const QString& address, uint prefix)
{
    return {{QStringLiteral("address"), address}, {QStringLiteral("prefix"), prefix}};
}

TEST_F(RealSettingsTest, AnUpdateKeepsWhatTheUserAndNetworkManagerAdded)
{
    const auto first = ::nm::PlanApply(Download("Orchard"), NoNetworks(), kUser, 1);
    QString path;
    ASSERT_TRUE(daemon().addConnection(Created(first.settings), &path)) << path.toStdString();

    // The user's own edits in the desktop's tools, and the hidden flag NetworkManager sets after a join.
    NmSettings edited = daemon().settings(path);
    edited[QStringLiteral("connection")].insert(QStringLiteral("autoconnect"), false);
    edited[QStringLiteral("connection")].insert(QStringLiteral("interface-name"), QStringLiteral("wlan7"));
    edited[kWireless].insert(QStringLiteral("hidden"), true);
    // value() returns a copy, so the changes below take effect only when the map is put back into
    // edited.
    QVariantMap ipv4 = edited.value(QStringLiteral("ipv4"));
    ipv4.insert(QStringLiteral("method"), QStringLiteral("manual"));
    // Qt can put a list of maps on the bus only once its type is registered, so this comes before
    // the update is sent.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    ipv4.insert(QStringLiteral("address-data"),
                QVariant::fromValue(QList<QVariantMap>{AddressData(QStringLiteral("192.168.7.2"), 24)}));
    // This is the older form of the same list; without it, address-data alone states the address.
    ipv4.remove(QStringLiteral("addresses"));
    // NetworkManager takes these as 32-bit integers in network byte order, so the literal is
    // written with its bytes reversed for a little-endian machine.
    ipv4.insert(QStringLiteral("dns"), QVariant::fromValue(QList<uint>{0x0107a8c0}));
    edited[QStringLiteral("ipv4")] = ipv4;
    // The edit goes straight to the daemon, without UpdateAsK9172nm, as another program's would.
    ASSERT_EQ(daemon().update(path, edited), QString());

    // The second download has the same SSID but adds WEP and power saving, so the update has
    // values of its own to write beside those it must leave alone.
    auto wep = Wep(Download("Orchard"), 1, 13, 1);
    wep.psMode = 1;
    // The snapshot is built from the daemon's settings after the user's edit, so PlanApply has to
    // recognise the connection in its edited form and answer with its path.
    const ::nm::ApplyPlan second = [&] {
        ::nm::NmSnapshot snapshot = NoNetworks();
        snapshot.savedConnections[path.toStdString()] = ::nm::SavedConnectionFrom(daemon().settings(path));
        return ::nm::PlanApply(wep, snapshot, kUser, 1);
    }();
    ASSERT_EQ(second.kind, ::nm::ApplyKind::Update);
    EXPECT_EQ(second.connection, path.toStdString());
    ASSERT_EQ(UpdateAsK9172nm(daemon(), path, second.settings), QString());

    const NmSettings held = daemon().settings(path);
    EXPECT_EQ(held.value(QStringLiteral("connection")).value(QStringLiteral("autoconnect")), QVariant(false));
    EXPECT_EQ(held.value(QStringLiteral("connection")).value(QStringLiteral("interface-name")), "wlan7");
    EXPECT_EQ(held.value(kWireless).value(QStringLiteral("hidden")), QVariant(true));
    EXPECT_EQ(held.value(QStringLiteral("ipv4")).value(QStringLiteral("method")), "manual");
    EXPECT_EQ(held.value(QStringLiteral("ipv4")).value(QStringLiteral("address-data")).toString(), QString());
    // A nested list of maps arrives as an undecoded QDBusArgument, which is why toString above
    // gives nothing and a cast is needed to read the entries.
    const auto addresses = qdbus_cast<QList<QVariantMap>>(
        held.value(QStringLiteral("ipv4")).value(QStringLiteral("address-data")).value<QDBusArgument>());
    ASSERT_EQ(addresses.size(), 1);
    EXPECT_EQ(addresses.at(0).value(QStringLiteral("address")).toString(), "192.168.7.2");
    EXPECT_EQ(held.value(kWireless).value(QStringLiteral("powersave")).toUInt(), ::nm::kPowersaveEnable);
    EXPECT_EQ(held.value(kSecurity).value(QStringLiteral("auth-alg")).toString(), "shared");
    EXPECT_EQ(held.value(kSecurity).value(QStringLiteral("wep-tx-keyidx")).toUInt(), 1u);

    // Open again, then Ad-Hoc: the security section goes, the user's addressing stays, IPv6 becomes
    // link-local.
    ASSERT_EQ(UpdateAsK9172nm(daemon(), path, ::nm::MakeConnectionSettings(Download("Orchard"), kUser)),
              QString());
    // The merge has to treat absence in two ways: a security section missing from the new settings
    // is removed, while a key such as "hidden", also missing from them, is kept.
    EXPECT_FALSE(daemon().settings(path).contains(kSecurity));
    ASSERT_EQ(
        UpdateAsK9172nm(daemon(), path, ::nm::MakeConnectionSettings(AdHoc(Download("Orchard"), 3), kUser)),
        QString());
    const NmSettings adhoc = daemon().settings(path);
    EXPECT_EQ(adhoc.value(kWireless).value(QStringLiteral("mode")), "adhoc");
    EXPECT_EQ(adhoc.value(kWireless).value(QStringLiteral("hidden")), QVariant(true));
    // The IPv4 method was changed by the user and stays, whereas the IPv6 method was still the
    // "auto" written at creation and so follows the new mode.
    EXPECT_EQ(adhoc.value(QStringLiteral("ipv4")).value(QStringLiteral("method")), "manual");
    EXPECT_EQ(adhoc.value(QStringLiteral("ipv6")).value(QStringLiteral("method")), "link-local");
    daemon().deleteConnection(path);
}

TEST_F(RealSettingsTest, TheOwnConnectionIsTheOneWithTheSsidsBytes)
{
    // Two SSIDs of 32 bytes that are not UTF-8 and differ in one byte: their ids are the same text.
    std::string one(32, '\xff');
    std::string two = one;
    two[31] = '\xfe';
    // This is the condition the test rests on: if the ids differed, a lookup by id would pass as
    // well and prove nothing about the bytes.
    ASSERT_EQ(::nm::OwnConnectionId(one), ::nm::OwnConnectionId(two));
    ::nm::NmSnapshot snapshot = NoNetworks();
    // The paths are kept in the order of the loop, so index 0 belongs to the first SSID and index
    // 1 to the second.
    QStringList paths;
    for (const std::string& ssid : {one, two}) {
        QString path;
        ASSERT_TRUE(
            daemon().addConnection(Created(::nm::MakeConnectionSettings(Download(ssid), kUser)), &path));
        snapshot.savedConnections[path.toStdString()] = ::nm::SavedConnectionFrom(daemon().settings(path));
        paths << path;
    }
    // Another user's connection of the first SSID, as this user could never read it, is not this user's.
    QString theirs;
    ASSERT_TRUE(daemon().addConnection(Created(::nm::MakeConnectionSettings(Download(one), "bob")), &theirs));
    snapshot.savedConnections[theirs.toStdString()] = ::nm::SavedConnectionFrom(daemon().settings(theirs));

    // Both the SSID and the user decide the match. The same snapshot gives three different paths:
    // one for each of ann's SSIDs, and bob's own when the plan is made for him.
    EXPECT_EQ(::nm::PlanApply(Download(two), snapshot, kUser, 1).connection, paths.at(1).toStdString());
    EXPECT_EQ(::nm::PlanApply(Download(one), snapshot, kUser, 1).connection, paths.at(0).toStdString());
    EXPECT_EQ(::nm::PlanApply(Download(one), snapshot, "bob", 1).connection, theirs.toStdString());
    for (const QString& path : paths + QStringList{theirs})
        daemon().deleteConnection(path);
}

// The security section goes over whole from one kind to the next: no WEP value stays beside WPA, and an open
// profile leaves none.
TEST_F(RealSettingsTest, AnUpdateChangesTheSecurityKindWhole)
{
    // The connection starts with WEP, shared key and key index 2, so that a value left behind by
    // the first change to WPA would be there to find.
    QString path;
    ASSERT_TRUE(daemon().addConnection(
        Created(::nm::MakeConnectionSettings(Wep(Download("Light"), 2, 13, 1), kUser)), &path))
        << path.toStdString();
    // Each update starts from what the previous one left, so the order is part of the test. The 64
    // letters E are hexadecimal digits and must come back in the same case.
    const DriverParameters kinds[] = {
        Wpa(Download("Light"), driver::WpaMode::Wpa2Personal, "keepers of the light"),
        Wpa(Download("Light"), driver::WpaMode::Wpa3Personal, "spring tide 2024"),
        Wpa(Download("Light"), driver::WpaMode::Wpa2Wpa3Personal, std::string(64, 'E')),
        Download("Light"),
    };
    for (const DriverParameters& p : kinds) {
        SCOPED_TRACE(p.wpaMode);
        ASSERT_EQ(UpdateAsK9172nm(daemon(), path, ::nm::MakeConnectionSettings(p, kUser)), QString());
        ExpectHolds(daemon(), path, p);
        // These three keys are not secrets, so GetSettings would show them if they had stayed; the
        // WEP keys themselves it leaves out. For the open download the section is missing, and the
        // empty map passes.
        const QVariantMap security = daemon().settings(path).value(kSecurity);
        for (const char* wep : {"auth-alg", "wep-tx-keyidx", "wep-key-type"})
            EXPECT_FALSE(security.contains(QLatin1String(wep))) << wep;
    }
    daemon().deleteConnection(path);
}

} // namespace
