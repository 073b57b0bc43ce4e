/*
 * Serves the tray menu's constant items by resource id.
 */
#include "res/menus.h"

namespace res {

Menu LoadMenu(int id)
{
    // Static because the returned Menu holds only a span of these items.
    static constexpr MenuItem kTrayItems[] = {
        {"open window", ID_OPEN_WINDOW},
        {"always on top", ID_ALWAYS_ON_TOP},
        {"Notify on connection changes", ID_NOTIFY_CHANGES},
        {"", 0},
        {"exit", ID_EXIT},
    };
    if (id == IDR_TRAY_MENU)
        return Menu{"test", kTrayItems};
    return Menu{"", {}};
}

} // namespace res
