#pragma once
// A window's layout: a function that builds the widgets of a Qt Designer form into a host widget.

class QWidget;

namespace framework {

using LayoutBuilder = void (*)(QWidget* host);

} // namespace framework
