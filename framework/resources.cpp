#include "framework/resources.h"

#include "res/string_table.h"

namespace framework {

QString LoadString(int id)
{
    return QString::fromUtf8(res::StringTable(id));
}

QIcon LoadIcon(int id)
{
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(id));
}

} // namespace framework
