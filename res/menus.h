#pragma once
// Menus: each a list of items, a separator having command 0.

#include <span>

namespace res {

constexpr int IDR_TRAY_MENU = 139;
constexpr unsigned ID_OPEN_WINDOW = 32771;
constexpr unsigned ID_ALWAYS_ON_TOP = 32772;
constexpr unsigned ID_NOTIFY_CHANGES = 32773;
constexpr unsigned ID_EXIT = 2;

struct MenuItem
{
    const char* text;
    unsigned command;
};

struct Menu
{
    const char* title;
    std::span<const MenuItem> items;
};

// The first pop-up of a menu resource; an empty one for an id that is not a menu.
Menu LoadMenu(int id);

} // namespace res
