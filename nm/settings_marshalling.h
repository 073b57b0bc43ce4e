#pragma once
// NetworkManager's connection settings (a{sa{sv}}) and k9172nm's own description of them, both ways, and
// the own connection's current settings with k9172nm's update written over them.

#include "nm/mapping/connection_settings.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

namespace nm {

using ConnectionMap = QMap<QString, QVariantMap>;

// The settings as D-Bus values of the types NetworkManager expects (ssid as bytes, numbers as u32).
ConnectionMap ToDBus(const ConnectionSettings& settings);
// The values of the types k9172nm makes (text, bytes, unsigned numbers, text lists); others are left out.
ConnectionSettings FromDBus(const ConnectionMap& map);
// current with the update's removals made and its values written: every other value as it came, so that
// it goes back to NetworkManager in its own type.
ConnectionMap Updated(ConnectionMap current, const SettingsUpdate& update);
// What k9172nm keeps of a saved connection's settings.
SavedConnection SavedConnectionFrom(const ConnectionMap& map);

} // namespace nm
