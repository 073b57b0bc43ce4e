/*
 * Strips the D-Bus wrappers from values by recursion. Plain takes off one layer, an object path, a
 * variant or a still marshalled argument, and hands a variant's content back to itself and an
 * argument to PlainArgument, which walks containers and calls Plain on their elements. Nested
 * values thus end as plain ones, and a value of another type comes back as it is.
 */
#include "nm/dbus_values.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace nm {

namespace {

QVariant PlainArgument(const QDBusArgument& argument)
{
    switch (argument.currentType()) {
    case QDBusArgument::ArrayType: {
        // Bytes are taken out in one read; the loop below would give one list item per byte.
        if (argument.currentSignature() == QLatin1String("ay")) {
            QByteArray bytes;
            argument >> bytes;
            return bytes;
        }
        QVariantList items;
        // An empty array leaves this true and so comes back as an empty text list, not as an empty
        // variant list.
        bool allText = true;
        argument.beginArray();
        while (!argument.atEnd()) {
            items << Plain(argument.asVariant());
            allText = allText && items.last().typeId() == QMetaType::QString;
        }
        argument.endArray();
        if (!allText)
            return items;
        QStringList texts;
        for (const QVariant& item : items)
            texts << item.toString();
        return texts;
    }
    case QDBusArgument::StructureType: {
        QVariantList fields;
        argument.beginStructure();
        while (!argument.atEnd())
            fields << Plain(argument.asVariant());
        argument.endStructure();
        return fields;
    }
    case QDBusArgument::MapType: {
        QVariantMap map;
        argument.beginMap();
        while (!argument.atEnd()) {
            argument.beginMapEntry();
            // Reading moves the argument forward, so the key must be taken before the value; a key
            // that is not text becomes its text form.
            const QString key = Plain(argument.asVariant()).toString();
            map.insert(key, Plain(argument.asVariant()));
            argument.endMapEntry();
        }
        argument.endMap();
        return map;
    }
    default:
        return Plain(argument.asVariant());
    }
}

} // namespace

QVariant Plain(const QVariant& value)
{
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    if (type == QMetaType::fromType<QDBusVariant>())
        return Plain(value.value<QDBusVariant>().variant());
    if (type == QMetaType::fromType<QDBusArgument>())
        return PlainArgument(value.value<QDBusArgument>());
    return value;
}

QVariantMap PlainMap(const QVariantMap& map)
{
    QVariantMap out;
    for (auto it = map.begin(); it != map.end(); ++it)
        out.insert(it.key(), Plain(it.value()));
    return out;
}

QStringList PathTexts(const ObjectPaths& paths)
{
    QStringList out;
    for (const auto& path : paths)
        out << path.path();
    return out;
}

} // namespace nm
