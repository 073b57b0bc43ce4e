#pragma once
// k9172config: the profile sheet, in which the Configuration, Security and Advanced Config pages edit the
// profile that "CurrentProfile" names.

#include "framework/property_sheet.h"
#include "gui/advanced_page.h"
#include "gui/configuration_page.h"
#include "gui/security_page.h"
#include "gui/sheet_state.h"

#include <memory>

class k9172config final : public framework::PropertySheet
{
public:
    // The pages load or seed the current profile in the shared state; without one, the sheet keeps a state
    // of its own.
    k9172config(const QString& caption, framework::PropertySheet* parent = nullptr,
                gui::SheetState* state = nullptr);
    ~k9172config() override;

    // Records the sheet as the current profile sheet, then runs it: IDOK or IDCANCEL.
    int DoModal();
    bool OnInitDialog() override;
    void OnHelp() override;
    static int HelpContextForPage(int index);
    // The profile sheet that runs, or ran last and still exists; null otherwise.
    static k9172config* Current();

private:
    std::unique_ptr<gui::SheetState> m_ownState;

public:
    // Pages, in tab order; constructed in this order, after "CurrentProfile" names the profile.
    k9172configuration m_configurationPage;
    k9172security m_securityPage;
    CAdvanceDlg m_advancedPage;
};
