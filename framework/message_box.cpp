/*
 * Shows a modal message box described by a word of MB_ flags and returns the ID of the button
 * pressed. A hook, when set, answers in place of the box. AfxMessageBox takes the same path with
 * the application's name as caption.
 */
#include "framework/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace framework {
namespace {

MessageBoxHook& Hook()
{
    // Built on first use, so a hook can be set even during static initialization.
    static MessageBoxHook hook;
    return hook;
}

} // namespace

void SetMessageBoxHook(MessageBoxHook hook)
{
    // An empty hook brings the real box back.
    Hook() = std::move(hook);
}

int MessageBox(const QString& text, const QString& caption, unsigned type)
{
    if (Hook())
        return Hook()(text, caption, type);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(text);
    // Otherwise Qt would guess the format, and text that looks like HTML would lose its tags.
    box.setTextFormat(Qt::PlainText);
    // Bits 4 to 7 choose the icon and bits 0 to 3 the buttons; higher bits are ignored.
    switch (type & 0xF0) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (type & 0x0F) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

int AfxMessageBox(const QString& text, unsigned type)
{
    return MessageBox(text, QApplication::applicationName(), type);
}

} // namespace framework
