#pragma once
// Menus: each a list of items, a separator having command 0.

#include <span>

namespace res {

constexpr int IDR_TRAY_MENU = 139;
constexpr unsigned ID_OPEN_WINDOW = 32771;
constexpr unsigned ID_ALWAYS_ON_TOP = 32772;
constexpr unsigned ID_NOTIFY_CHANGES = 32773;
constexpr unsigned ID_EXIT = 2;
// The items the tray menu shows above the resource's: the surveyed networks (ten at most, from
// ID_TRAY_NETWORK), the way to the Site Survey tab, and the radio's switch.
constexpr unsigned ID_TRAY_NETWORK = 32800;
constexpr unsigned ID_MORE_NETWORKS = 32790;
constexpr unsigned ID_WIFI = 32791;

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
