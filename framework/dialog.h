#pragma once
// A modal dialog built from a layout, with OnInitDialog, OnOK and OnCancel.

#include "framework/control_ids.h"
#include "framework/layout.h"
#include "framework/window.h"

#include <memory>

class QDialog;

namespace framework {

class Dialog : public Window
{
public:
    Dialog(int dialogId, LayoutBuilder layout, Window* parent = nullptr);
    ~Dialog() override;

    // Shows the dialog and waits until EndDialog; returns the code given there.
    int DoModal();
    void EndDialog(int result);

    virtual bool OnInitDialog();
    // OK validates and saves through the data exchange and ends with IDOK; false keeps the dialog open.
    virtual void OnOK();
    virtual void OnCancel();
    void OnCommand(int id, int notification) override;
    // The title of the dialog's window, once it exists.
    void SetWindowText(const QString& text);

private:
    class Window_;
    int m_dialogId;
    LayoutBuilder m_layout;
    Window* m_parent;
    std::unique_ptr<QDialog> m_dialog;
};

} // namespace framework
