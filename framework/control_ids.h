#pragma once
// Numbers the windows share with the framework: standard command ids, message-box types and answers,
// system commands and the messages pages receive.

namespace framework {

// Command ids of the standard buttons.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDHELP = 9;
constexpr int ID_APPLY_NOW = 12321;

// Message-box types.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;

// System commands.
constexpr unsigned SC_MINIMIZE = 0xF020;
constexpr unsigned SC_CLOSE = 0xF060;

// Window messages that travel between the system's windows.
constexpr unsigned WM_USER = 0x400;
constexpr unsigned WM_CLOSE = 0x10;
// Sent by the main sheet to a page after it changed the page's members: the page shows them.
constexpr unsigned WM_PAGE_REFRESH = WM_USER + 103;

// Check states.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;

// The dynamic property of a widget that carries its control id.
constexpr const char* kControlIdProperty = "controlId";
// The property of a control that draws its values (a graph): the text a screen reader reads of it, which is
// also the control's item text.
constexpr const char* kSummaryProperty = "summary";
// The dynamic property of a combo box that keeps its items sorted without regard to case.
constexpr const char* kSortedProperty = "sorted";
// The dynamic property of an edit field that takes digits only, whether typed, pasted or dropped (the
// platform's number style).
constexpr const char* kNumberProperty = "number";

} // namespace framework
