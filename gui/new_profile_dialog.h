#pragma once
// CNewProfileDlg: asks for a profile name (dialog 183). On OK the name becomes the current profile, before
// the caller does anything else.

#include "framework/dialog.h"
#include "gui/sheet_state.h"

#include <QStringList>

class CNewProfileDlg final : public framework::Dialog
{
public:
    enum Control : int {
        IDC_PROFILE_NAME = 1000,
    };
    static constexpr int kControls[] = {framework::IDOK, framework::IDCANCEL, IDC_PROFILE_NAME};
    static constexpr int kMaxNameChars = 64;

    // With the survey flag set, proposes the chosen network's SSID as shown text and clears the flag.
    explicit CNewProfileDlg(framework::Window* parent = nullptr, gui::SheetState* state = nullptr);

    // Whether a name can be a profile's name at all: the checks of OK, apart from the names already taken.
    static bool IsPossibleName(const QString& name);
    // The name itself when no taken name matches it without regard to case, else the name with the first
    // free " (2)", " (3)" ... after it, within the length a name may have.
    static QString FreeName(const QString& name, const QStringList& taken);

    bool OnInitDialog() override;
    void DoDataExchange(framework::DataExchange& exchange) override;
    void OnOK() override;

    // Set by the caller before the run.
    QString m_title;
    // Names the dialog refuses, compared without regard to case as the profile lists compare.
    QStringList m_takenNames;
    QString m_name;
};
