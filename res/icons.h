#pragma once
// Icon and picture resources by number (res/icons/<number>.svg, drawn as PNGs rendered from it at build time).

namespace res {

constexpr int IDI_MAINFRAME = 128;
constexpr int IDI_CONNECTED = 136;
constexpr int IDI_NOT_CONNECTED = 138;
constexpr int IDB_PICTURE = 168;
constexpr int IDI_TROUBLE = 193;

} // namespace res
