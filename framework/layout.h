#pragma once
// A window's layout: a function that builds the widgets of a Qt Designer form into a host widget.

class QWidget;

namespace framework {

using LayoutBuilder = void (*)(QWidget* host);

// The layout of a form generated from a .ui file: BuildForm<Ui::SomeForm>.
template <class Form> void BuildForm(QWidget* host)
{
    Form form;
    form.setupUi(host);
}

} // namespace framework
