#pragma once
// D-Bus values as the snapshot's updater reads them: plain Qt Core values.

#include <QDBusObjectPath>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace nm {

using ObjectPaths = QList<QDBusObjectPath>;

// A D-Bus value as plain Qt Core values: object paths as text, arrays as lists (text lists where every item
// is text), structures as lists of their fields, dictionaries as maps, bytes as QByteArray.
QVariant Plain(const QVariant& value);
QVariantMap PlainMap(const QVariantMap& map);
QStringList PathTexts(const ObjectPaths& paths);

} // namespace nm
