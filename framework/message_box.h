#pragma once
// Message boxes, all through one seam that tests replace to read the text and give the answer.

#include "framework/control_ids.h"

#include <QString>

#include <functional>

namespace framework {

using MessageBoxHook = std::function<int(const QString& text, const QString& caption, unsigned type)>;

// With a hook set, no box is shown: the hook answers. An empty hook restores the real boxes.
void SetMessageBoxHook(MessageBoxHook hook);
// Returns IDOK, IDCANCEL, IDYES or IDNO.
int MessageBox(const QString& text, const QString& caption, unsigned type = MB_OK);
// With the application's name as caption.
int AfxMessageBox(const QString& text, unsigned type = MB_OK);

} // namespace framework
