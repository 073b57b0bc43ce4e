#pragma once
// The program's resources by number: strings, icons and pictures.

#include <QIcon>
#include <QString>

namespace framework {

// An empty text when the table has no such string.
QString LoadString(int id);
QIcon LoadIcon(int id);

} // namespace framework
