/*
 * Runs a modal dialog whose window exists only during DoModal: it is made, laid out, attached to
 * this object, filled by OnInitDialog, run, then detached and destroyed. Buttons and keys meet in
 * OnOK or OnCancel, which finish through EndDialog.
 */
#include "framework/dialog.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLayout>

namespace framework {

// Escape and the title bar's close run OnCancel; Enter runs OnOK, as a dialog's buttons would.
class Dialog::Window_ final : public QDialog
{
public:
    Window_(Dialog& dialog, QWidget* parent) : QDialog(parent), m_dialog(dialog) {}

protected:
    void reject() override { m_dialog.OnCancel(); }
    void accept() override { m_dialog.OnOK(); }

private:
    Dialog& m_dialog;
};

Dialog::Dialog(int dialogId, LayoutBuilder layout, Window* parent)
    : m_dialogId(dialogId), m_layout(layout), m_parent(parent)
{
}

Dialog::~Dialog() = default;

int Dialog::DoModal()
{
    m_dialog = std::make_unique<Window_>(*this, m_parent ? m_parent->host() : nullptr);
    m_dialog->setObjectName(QStringLiteral("dialog%1").arg(m_dialogId));
    if (m_layout)
        m_layout(m_dialog.get());
    // A dialog has the size its form needs: it is not resized, nor maximized.
    if (QLayout* layout = m_dialog->layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    attach(m_dialog.get());
    OnInitDialog();
    const int result = m_dialog->exec();
    // Detached while the window still exists; once it is reset, EndDialog and SetWindowText do
    // nothing.
    detach();
    m_dialog.reset();
    return result;
}

void Dialog::EndDialog(int result)
{
    // Calls done() because accept() and reject() are overridden to call OnOK and OnCancel, which
    // would lead back here without end.
    if (m_dialog)
        m_dialog->done(result);
}

bool Dialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void Dialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(IDOK);
}

void Dialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

void Dialog::SetWindowText(const QString& text)
{
    if (m_dialog)
        m_dialog->setWindowTitle(text);
}

void Dialog::OnCommand(int id, int notification)
{
    if (notification != BN_CLICKED)
        return;
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

} // namespace framework
