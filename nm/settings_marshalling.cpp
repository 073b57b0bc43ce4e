/*
 * Converts connection settings between the plain C++ form the mapping code works on and the nested
 * section, key and variant maps that travel over D-Bus. DBusValue and ReadValue translate a single
 * value each way, and ToDBus and FromDBus apply them section by section. Updated edits a D-Bus map
 * directly, while SavedConnectionFrom picks a few descriptive fields out of one. No state is kept
 * between calls.
 */
#include "nm/settings_marshalling.h"

#include "nm/mapping/setting_names.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QStringList>

namespace nm {
namespace {

QVariant DBusValue(const SettingValue& value)
{
    switch (value.kind) {
    case SettingValue::Kind::Text:
        return QString::fromStdString(value.text);
    case SettingValue::Kind::Bytes:
        return QByteArray(reinterpret_cast<const char*>(value.bytes.data()),
                          static_cast<qsizetype>(value.bytes.size()));
    case SettingValue::Kind::UInt:
        // The cast fixes the variant's type as a 32-bit unsigned integer, since D-Bus derives the
        // wire type from what the variant holds.
        return QVariant::fromValue(static_cast<uint>(value.number));
    case SettingValue::Kind::TextList: {
        QStringList list;
        for (const auto& item : value.list)
            list << QString::fromStdString(item);
        return list;
    }
    }
    return {};
}

// Accepts just the four types DBusValue produces. Any other type returns false and leaves out
// untouched.
bool ReadValue(const QVariant& in, SettingValue* out)
{
    switch (in.typeId()) {
    case QMetaType::QString:
        out->kind = SettingValue::Kind::Text;
        out->text = in.toString().toStdString();
        return true;
    case QMetaType::QByteArray: {
        const QByteArray bytes = in.toByteArray();
        out->kind = SettingValue::Kind::Bytes;
        out->bytes.assign(bytes.begin(), bytes.end());
        return true;
    }
    case QMetaType::UInt:
        out->kind = SettingValue::Kind::UInt;
        out->number = in.toUInt();
        return true;
    case QMetaType::QStringList:
        out->kind = SettingValue::Kind::TextList;
        // Items are appended, so out must arrive with an empty list; FromDBus passes a new
        // SettingValue each time.
        for (const QString& item : in.toStringList())
            out->list.push_back(item.toStdString());
        return true;
    default:
        return false;
    }
}

} // namespace

ConnectionMap ToDBus(const ConnectionSettings& settings)
{
    ConnectionMap map;
    for (const auto& [section, values] : settings) {
        QVariantMap& out = map[QString::fromStdString(section)];
        for (const auto& [name, value] : values)
            out.insert(QString::fromStdString(name), DBusValue(value));
    }
    return map;
}

ConnectionSettings FromDBus(const ConnectionMap& map)
{
    ConnectionSettings settings;
    for (auto section = map.begin(); section != map.end(); ++section) {
        SettingsSection& out = settings[section.key().toStdString()];
        for (auto value = section->begin(); value != section->end(); ++value) {
            SettingValue read;
            // A value of another type, such as a boolean, is dropped, so a round trip through
            // ConnectionSettings can lose keys. Its section stays, even if empty.
            if (ReadValue(value.value(), &read))
                out[value.key().toStdString()] = read;
        }
    }
    return settings;
}

// Works on the D-Bus map itself, so values ReadValue cannot represent survive. Removals come
// first: with A {x: 1, y: 2}, removing A/x and setting A/y to 3 gives A {y: 3}, and a section both
// removed and set holds just the new keys.
ConnectionMap Updated(ConnectionMap current, const SettingsUpdate& update)
{
    for (const std::string& section : update.removedSections)
        current.remove(QString::fromStdString(section));
    for (const auto& [section, key] : update.removedKeys) {
        // Looking up with find avoids creating an empty section merely to remove a key from it.
        const auto found = current.find(QString::fromStdString(section));
        if (found != current.end())
            found->remove(QString::fromStdString(key));
    }
    const ConnectionMap written = ToDBus(update.set);
    for (auto section = written.begin(); section != written.end(); ++section) {
        QVariantMap& into = current[section.key()];
        for (auto value = section->begin(); value != section->end(); ++value)
            into.insert(value.key(), value.value());
    }
    return current;
}

// A missing section or key reads as an empty field, not as a failure.
SavedConnection SavedConnectionFrom(const ConnectionMap& map)
{
    const auto value = [&map](const char* section, const char* key) {
        return map.value(QString::fromLatin1(section)).value(QString::fromLatin1(key));
    };
    SavedConnection saved;
    saved.id = value(setting::kConnection, key::kId).toString().toStdString();
    saved.uuid = value(setting::kConnection, key::kUuid).toString().toStdString();
    // The SSID stays raw bytes because it need not be valid text.
    const QByteArray ssid = value(setting::kWireless, key::kSsid).toByteArray();
    saved.ssid.assign(ssid.begin(), ssid.end());
    saved.keyMgmt = value(setting::kSecurity, key::kKeyMgmt).toString().toStdString();
    for (const QString& permission : value(setting::kConnection, key::kPermissions).toStringList())
        saved.permissions.push_back(permission.toStdString());
    return saved;
}

} // namespace nm
