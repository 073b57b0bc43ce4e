/*
 * Asks for a profile name and checks it before storing it as the current profile. The text is
 * exchanged with the control first, then tested for form and against the names the caller
 * supplied; a refusal shows its reason and keeps the dialog open. The two static helpers let
 * callers test or derive a name without running the dialog.
 */
#include "gui/new_profile_dialog.h"

#include "framework/data_exchange.h"
#include "framework/layout.h"
#include "framework/message_box.h"
#include "gui/display_text.h"
#include "profiles/profile_names.h"
#include "profiles/profile_store.h"
#include "ui_new_profile_dialog.h"

using namespace framework;

namespace {

// Why a name is refused; empty when it is accepted.
QString Refusal(const QString& name, const QStringList& taken)
{
    switch (profiles::CheckProfileName(name.toStdString())) {
    case profiles::ProfileNameFault::Empty:
        return QStringLiteral("Invalid ProfileName,please input again");
    case profiles::ProfileNameFault::Backslash:
        return QStringLiteral("A ProfileName may not contain a backslash (\\),please input again");
    case profiles::ProfileNameFault::ControlCharacter:
        return QStringLiteral("A ProfileName may not contain control characters,please input again");
    case profiles::ProfileNameFault::None:
        break;
    }
    // Case is ignored, so "home" is refused when "Home" is taken.
    if (taken.contains(name, Qt::CaseInsensitive))
        return QStringLiteral("This ProfileName is already in use,please input another");
    return {};
}

} // namespace

CNewProfileDlg::CNewProfileDlg(Window* parent, gui::SheetState* state)
    : Dialog(183, BuildForm<Ui::CNewProfileDlg>, parent)
{
    if (state && state->surveyFlag) {
        m_name = DisplayText(state->surveySelection.ssid);
        // Cleared once used, so the next dialog does not propose the same network again.
        state->surveyFlag = false;
    }
}

bool CNewProfileDlg::IsPossibleName(const QString& name)
{
    // The length is tested here because Refusal does not look at it; in the dialog the limit
    // belongs to the data exchange.
    return name.size() <= kMaxNameChars &&
           profiles::CheckProfileName(name.toStdString()) == profiles::ProfileNameFault::None;
}

QString CNewProfileDlg::FreeName(const QString& name, const QStringList& taken)
{
    QString candidate = name;
    for (int number = 2; taken.contains(candidate, Qt::CaseInsensitive); ++number) {
        const QString suffix = QStringLiteral(" (%1)").arg(number);
        // The name is shortened to make room for the suffix: 64 characters with " (2)" keep their
        // first 60, with " (10)" their first 59.
        candidate = name.left(kMaxNameChars - suffix.size()) + suffix;
    }
    return candidate;
}

bool CNewProfileDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    SetWindowText(m_title);
    return true;
}

void CNewProfileDlg::DoDataExchange(DataExchange& dx)
{
    dx.Text(IDC_PROFILE_NAME, m_name);
    dx.MaxChars(IDC_PROFILE_NAME, m_name, kMaxNameChars);
}

void CNewProfileDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    const QString refusal = Refusal(m_name, m_takenNames);
    if (!refusal.isEmpty()) {
        MessageBox(refusal, m_title, MB_OK | MB_ICONWARNING);
        setItemFocus(IDC_PROFILE_NAME);
        return;
    }
    // Written before the dialog ends, so the caller already finds the new name in the store.
    profiles::WriteProfileString("Profile", "CurrentProfile", m_name.toStdString().c_str());
    EndDialog(IDOK);
}
