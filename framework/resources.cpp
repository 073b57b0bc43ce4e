#include "framework/resources.h"

#include "res/string_table.h"

#include <QDir>

namespace framework {

QString LoadString(int id)
{
    return QString::fromUtf8(res::StringTable(id));
}

QIcon LoadIcon(int id)
{
    // Each picture at the sizes it is drawn at, rendered when the program was built; the icon picks the
    // nearest and scales it.
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons/%1").arg(id));
    for (const QString& file : sizes.entryList(QDir::Files))
        icon.addFile(sizes.filePath(file));
    return icon;
}

} // namespace framework
