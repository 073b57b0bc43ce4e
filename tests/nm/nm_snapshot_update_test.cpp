// The snapshot's updater with hand-built property maps and no bus: what each object's properties and signals
// change in the snapshot, and what is left to fetch.

#include "nm/dbus_names.h"
#include "nm/snapshot_update.h"

#include <QStringList>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

using nm::Fetch;
using nm::Fetches;
using nm::NmSnapshot;
namespace dbus = nm::dbus;
namespace property = nm::dbus::property;

// The updater compares these paths as text; the second device exists so that the tests can show
// news of it being ignored.
const QString kDevice = QStringLiteral("/org/freedesktop/NetworkManager/Devices/3");
const QString kOtherDevice = QStringLiteral("/org/freedesktop/NetworkManager/Devices/4");
const QString kActive = QStringLiteral("/org/freedesktop/NetworkManager/ActiveConnection/7");

// Equal numbers give equal paths, so the tests can name an access point by its number on both the
// sending and the expecting side.
QString Ap(int n)
{
    return QStringLiteral("/org/freedesktop/NetworkManager/AccessPoint/%1").arg(n);
}

// The updater takes its paths as QString, while the snapshot and the fetches hold std::string;
// this bridges the two in the expectations.
std::string S(const QString& text)
{
    return text.toStdString();
}

// NetworkManager there, with the device adopted in state disconnected.
NmSnapshot Adopted()
{
    NmSnapshot snapshot;
    snapshot.present = true;
    // The state comes from the StateReason pair, state first and reason second: 30 is disconnected
    // and 0 the reason. The State property is not needed for this.
    nm::AdoptDevice(snapshot, kDevice,
                    {{QString(property::kInterface), QStringLiteral("wlan0")},
                     {QString(property::kStateReason), QVariantList{30u, 0u}}});
    return snapshot;
}

// Needs an adopted device. It returns the paths in the snapshot's order, including access points
// whose properties have not come yet and which FindAccessPoint therefore does not return.
std::vector<std::string> Listed(const NmSnapshot& snapshot)
{
    std::vector<std::string> paths;
    for (const auto& listed : snapshot.device->accessPoints)
        paths.push_back(listed.path);
    return paths;
}

// The order of the numbers counts, since the result is compared with the updater's list element by
// element.
Fetches ApsFetched(std::initializer_list<int> numbers)
{
    Fetches fetches;
    for (int n : numbers)
        fetches.push_back({Fetch::Kind::AccessPoint, S(Ap(n))});
    return fetches;
}

TEST(NmSnapshotUpdate, TheDevicesStateComesFromStateChangedWithItsOwnReason)
{
    NmSnapshot snapshot;
    snapshot.present = true;
    // Adoption is the one place where the StateReason pair sets the state: 120 becomes
    // kDeviceFailed and 53 kReasonSsidNotFound. Later changes of that property are ignored, as the
    // rows below show.
    nm::AdoptDevice(snapshot, kDevice, {{QString(property::kStateReason), QVariantList{120u, 53u}}});
    EXPECT_EQ(snapshot.device->state, nm::kDeviceFailed) << "adopted with the pair StateReason gives";
    EXPECT_EQ(snapshot.device->stateReason, nm::kReasonSsidNotFound);

    // NetworkManager's own order of telling: the State property first (here alone, as a property set at a
    // time tells it), then StateReason, then StateChanged. Only StateChanged pairs the state with its reason.
    snapshot = Adopted();
    // Each row carries a state or reason other than the adopted 30 and 0, so taking over State or
    // StateReason would show at once. The rows run on one snapshot, which must still be
    // disconnected after the last.
    const struct
    {
        const char* name;
        QVariantMap properties;
    } rows[] = {
        {"State alone", {{QString(property::kState), 120u}}},
        {"StateReason alone", {{QString(property::kStateReason), QVariantList{120u, 9u}}}},
        {"both",
         {{QString(property::kState), 100u}, {QString(property::kStateReason), QVariantList{100u, 0u}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(nm::UpdateProperties(snapshot, kDevice, dbus::kDeviceInterface, row.properties).empty());
        EXPECT_EQ(snapshot.device->state, nm::kDeviceDisconnected);
        EXPECT_EQ(snapshot.device->stateReason, 0u);
    }
    // The result tells whether the signal was taken: true for the adopted device, false for
    // another one, whose signal leaves the state as it was.
    EXPECT_TRUE(nm::DeviceStateChanged(snapshot, kDevice, nm::kDeviceFailed, nm::kReasonSsidNotFound));
    EXPECT_EQ(snapshot.device->state, nm::kDeviceFailed);
    EXPECT_EQ(snapshot.device->stateReason, nm::kReasonSsidNotFound);
    EXPECT_FALSE(nm::DeviceStateChanged(snapshot, kOtherDevice, nm::kDeviceActivated, 0))
        << "another device's state is not this one's";
    EXPECT_EQ(snapshot.device->state, nm::kDeviceFailed);
}

TEST(NmSnapshotUpdate, OneTableOfAccessPointsInNetworkManagersOrder)
{
    NmSnapshot snapshot = Adopted();
    // A list of paths says nothing about the access points themselves, so each unknown one comes
    // back as a fetch, in the order of the list.
    EXPECT_EQ(nm::UpdateProperties(snapshot, kDevice, dbus::kWirelessInterface,
                                   {{QString(property::kAccessPoints), QStringList{Ap(1), Ap(2)}}}),
              ApsFetched({1, 2}));
    // Only the first access point gets its properties; the second stays listed but incomplete,
    // which is the difference the next two checks look at.
    nm::UpdateProperties(
        snapshot, Ap(1), dbus::kAccessPointInterface,
        {{QString(property::kSsid), QByteArray("Orchard")}, {QString(property::kStrength), 70u}});
    ASSERT_NE(nm::FindAccessPoint(*snapshot.device, S(Ap(1))), nullptr);
    EXPECT_EQ(nm::FindAccessPoint(*snapshot.device, S(Ap(2))), nullptr)
        << "listed, its properties not yet come";

    // The rows are steps on one snapshot, each starting from the list the previous one left, so
    // they cannot be reordered or run alone.
    const struct
    {
        const char* name;
        std::function<Fetches(NmSnapshot&)> change;
        Fetches fetches;
        std::vector<std::string> listed;
    } rows[] = {
        {"a new list: the known keep their properties, the new are fetched, the gone are dropped",
         [](NmSnapshot& s) {
             // The list goes from 1, 2 to 3, 1: 3 is new and fetched, 1 is known and not fetched
             // again, and 2 is dropped. The new order is taken over too.
             return nm::UpdateProperties(s, kDevice, dbus::kWirelessInterface,
                                         {{QString(property::kAccessPoints), QStringList{Ap(3), Ap(1)}}});
         },
         ApsFetched({3}),
         {S(Ap(3)), S(Ap(1))}},
        {"added",
         [](NmSnapshot& s) { return nm::AccessPointAdded(s, kDevice, Ap(4)); },
         ApsFetched({4}),
         {S(Ap(3)), S(Ap(1)), S(Ap(4))}},
        {"added again: listed once, fetched once",
         [](NmSnapshot& s) { return nm::AccessPointAdded(s, kDevice, Ap(4)); },
         {},
         {S(Ap(3)), S(Ap(1)), S(Ap(4))}},
        {"added to another device",
         [](NmSnapshot& s) { return nm::AccessPointAdded(s, kOtherDevice, Ap(5)); },
         {},
         {S(Ap(3)), S(Ap(1)), S(Ap(4))}},
        {"removed",
         [](NmSnapshot& s) {
             // A removal leaves nothing to fetch, so the empty list is supplied here to fit the
             // table.
             nm::AccessPointRemoved(s, kDevice, Ap(3));
             return Fetches{};
         },
         {},
         {S(Ap(1)), S(Ap(4))}},
        {"the properties of a removed one, on their way when it went",
         [](NmSnapshot& s) {
             // A reply can arrive after its access point has been removed. It must not bring the
             // entry back, so properties for a path that is no longer listed are dropped.
             return nm::UpdateProperties(s, Ap(3), dbus::kAccessPointInterface,
                                         {{QString(property::kSsid), QByteArray("Gone")}});
         },
         {},
         {S(Ap(1)), S(Ap(4))}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.change(snapshot), row.fetches);
        EXPECT_EQ(Listed(snapshot), row.listed);
    }
    // The strength was set before the list was replaced, so finding 70 here shows that the entry
    // was carried over and not made anew.
    const nm::AccessPoint* orchard = nm::FindAccessPoint(*snapshot.device, S(Ap(1)));
    ASSERT_NE(orchard, nullptr);
    EXPECT_EQ(orchard->strength, 70u);
    EXPECT_EQ(nm::FindAccessPoint(*snapshot.device, S(Ap(3))), nullptr);
}

TEST(NmSnapshotUpdate, OneRecordOfTheActiveConnection)
{
    NmSnapshot snapshot = Adopted();
    // The same properties are sent twice, before and after the device names this active
    // connection, so that the path alone makes the difference.
    const QVariantMap activeProperties = {{QString(property::kConnection), QStringLiteral("/Settings/2")},
                                          {QString(property::kSpecificObject), Ap(1)}};
    EXPECT_TRUE(nm::UpdateProperties(snapshot, kActive, dbus::kActiveInterface, activeProperties).empty());
    EXPECT_TRUE(snapshot.device->active.settings.empty()) << "not the device's active connection (yet)";

    // Once the device names the connection, its properties have to be asked for, since the ones
    // that came too early were not kept.
    const Fetches fetch = {{Fetch::Kind::ActiveConnection, S(kActive)}};
    EXPECT_EQ(nm::UpdateProperties(snapshot, kDevice, dbus::kDeviceInterface,
                                   {{QString(property::kActiveConnection), kActive}}),
              fetch);
    // This stands for the reply to that fetch; now that the path matches, the record is filled.
    nm::UpdateProperties(snapshot, kActive, dbus::kActiveInterface, activeProperties);
    EXPECT_EQ(snapshot.device->active.path, S(kActive));
    EXPECT_EQ(snapshot.device->active.settings, "/Settings/2");
    EXPECT_EQ(snapshot.device->active.specificObject, S(Ap(1)));

    EXPECT_TRUE(nm::UpdateProperties(snapshot, kDevice, dbus::kDeviceInterface,
                                     {{QString(property::kActiveConnection), kActive}})
                    .empty())
        << "the same active connection told again is not fetched again";
    EXPECT_EQ(snapshot.device->active.settings, "/Settings/2");

    // D-Bus has no empty object path, so NetworkManager writes "/" for none. The snapshot turns it
    // into an empty path and clears the rest of the record with it.
    EXPECT_TRUE(nm::UpdateProperties(snapshot, kDevice, dbus::kDeviceInterface,
                                     {{QString(property::kActiveConnection), QStringLiteral("/")}})
                    .empty());
    EXPECT_TRUE(snapshot.device->active.path.empty());
    EXPECT_TRUE(snapshot.device->active.settings.empty()) << "none: nothing of the old one stays";
    EXPECT_TRUE(snapshot.device->active.specificObject.empty());
}

TEST(NmSnapshotUpdate, ManagerDeviceAndSavedConnections)
{
    NmSnapshot snapshot = Adopted();
    nm::UpdateProperties(
        snapshot, dbus::kManagerPath, dbus::kManagerInterface,
        {{QString(property::kWirelessEnabled), true}, {QString(property::kWirelessHardwareEnabled), false}});
    EXPECT_TRUE(snapshot.wirelessEnabled);
    EXPECT_FALSE(snapshot.wirelessHardwareEnabled);

    // One map mixes good and bad values to show that each property is taken by itself: the mode is
    // text and is skipped, while the bitrate, the scan time and the active access point beside it
    // are still applied.
    nm::UpdateProperties(snapshot, kDevice, dbus::kWirelessInterface,
                         {{QString(property::kBitrate), 11000u},
                          {QString(property::kMode), QStringLiteral("not a number")},
                          {QString(property::kLastScan), qlonglong(123456)},
                          {QString(property::kActiveAccessPoint), QStringLiteral("/")}});
    EXPECT_EQ(snapshot.device->bitrate, 11000u);
    EXPECT_EQ(snapshot.device->mode, nm::kModeUnknown) << "a value of another type leaves the old one";
    EXPECT_EQ(snapshot.device->lastScanMs, 123456);
    EXPECT_TRUE(snapshot.device->activeAccessPoint.empty());

    nm::UpdateProperties(snapshot, kOtherDevice, dbus::kWirelessInterface,
                         {{QString(property::kBitrate), 1000u}});
    EXPECT_EQ(snapshot.device->bitrate, 11000u) << "another device's properties are not this one's";

    nm::SavedConnectionRead(snapshot, QStringLiteral("/Settings/1"), {"K9172A Mill", "u1", {}, "", {}});
    nm::SavedConnectionRead(snapshot, QStringLiteral("/Settings/2"), {"Home", "u2", {}, "wpa-psk", {}});
    // The new list is 2, 3 against the saved 1, 2: 1 is dropped, 2 is kept without another fetch,
    // and 3 is asked for.
    const Fetches fetches =
        nm::UpdateProperties(snapshot, dbus::kSettingsPath, dbus::kSettingsInterface,
                             {{QString(property::kConnections),
                               QStringList{QStringLiteral("/Settings/2"), QStringLiteral("/Settings/3")}}});
    EXPECT_EQ(fetches, (Fetches{{Fetch::Kind::SavedConnection, "/Settings/3"}}));
    EXPECT_EQ(snapshot.savedConnections.count("/Settings/1"), 0u) << "no longer listed";
    EXPECT_EQ(snapshot.savedConnections.count("/Settings/2"), 1u);
    // Connection 3 has been asked for but never read, so it has no entry, and the table is empty
    // once 2 has gone.
    nm::SavedConnectionGone(snapshot, QStringLiteral("/Settings/2"));
    EXPECT_TRUE(snapshot.savedConnections.empty());
}

TEST(NmSnapshotUpdate, TheDeviceChosen)
{
    // The type is passed as an unsigned number, as NetworkManager sends it. The result is wrapped
    // in an optional because an empty one stands for a device whose properties could not be read.
    const auto device = [](uint type, const char* interface, bool managed) {
        return std::optional<QVariantMap>(QVariantMap{{QString(property::kDeviceType), type},
                                                      {QString(property::kInterface), QString(interface)},
                                                      {QString(property::kManaged), managed}});
    };
    // The unreadable device keeps its place, so the chosen index still counts it: wlan1 is 3, not
    // 2. It must be passed over without ending the search.
    const std::vector<std::optional<QVariantMap>> devices = {
        device(1, "eth0", true), std::nullopt, device(2, "wlan0", false), device(2, "wlan1", true),
        device(2, "wlan2", true)};
    const struct
    {
        const char* interfaceName;
        // An index into the list of devices, or empty when none fits.
        std::optional<size_t> chosen;
    } rows[] = {
        {"", 3},       // the first Wi-Fi device NetworkManager manages
        {"wlan0", 2},  // named, managed or not
        {"wlan2", 4},  //
        {"eth0", {}},  // not Wi-Fi
        {"wlan9", {}}, // not there
    };
    // An empty name picks the first managed Wi-Fi device, which passes over wlan0 at index 2
    // because it is not managed. A given name must match exactly one interface and still be Wi-Fi,
    // and then the managed flag does not count.
    for (const auto& row : rows)
        EXPECT_EQ(nm::ChooseDevice(devices, QString::fromLatin1(row.interfaceName)), row.chosen)
            << row.interfaceName;
    EXPECT_EQ(nm::ChooseDevice({std::nullopt}, QString()), std::nullopt) << "none readable";
}

} // namespace
