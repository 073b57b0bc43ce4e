#pragma once
// The accessibility interfaces of our own widgets: each factory is installed with Qt once, when the first
// widget that needs it is made, before a screen reader asks about that widget.

#include <QAccessible>

namespace framework {

template <QAccessible::InterfaceFactory Factory> void InstallAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

} // namespace framework
