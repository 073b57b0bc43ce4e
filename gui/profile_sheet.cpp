/*
 * Runs the tabbed dialog that edits one profile, with the Configuration and Security pages working
 * on the same state object. The constructor takes the caller's state or makes its own, then adds
 * the pages in tab order. DoModal records the sheet for Current, which keeps returning it after
 * the run until the destructor clears it.
 */
#include "gui/profile_sheet.h"

#include "framework/help_window.h"
#include "res/help.h"

namespace {

k9172config* g_current = nullptr;

gui::SheetState& StateOf(gui::SheetState* given, std::unique_ptr<gui::SheetState>& own)
{
    if (given)
        return *given;
    own = std::make_unique<gui::SheetState>();
    return *own;
}

} // namespace

// m_ownState is declared before the pages, so StateOf can fill it while m_configurationPage is
// being built; m_securityPage, built next, relies on that when it dereferences it.
k9172config::k9172config(const QString& caption, framework::PropertySheet* parent, gui::SheetState* state)
    : PropertySheet(caption, parent), m_configurationPage(StateOf(state, m_ownState)),
      m_securityPage(state ? *state : *m_ownState)
{
    AddPage(&m_configurationPage);
    AddPage(&m_securityPage);
    AddPage(&m_advancedPage);
}

// Unlike the system's pointer, this one is cleared with its sheet, so that it never names a sheet that is
// gone.
k9172config::~k9172config()
{
    if (g_current == this)
        g_current = nullptr;
}

k9172config* k9172config::Current()
{
    return g_current;
}

int k9172config::DoModal()
{
    g_current = this;
    return PropertySheet::DoModal();
}

bool k9172config::OnInitDialog()
{
    showItem(framework::IDHELP, false);
    return PropertySheet::OnInitDialog();
}

int k9172config::HelpContextForPage(int index)
{
    switch (index) {
    case 0:
        return 1030;
    case 1:
        return 1040;
    case 2:
        return 1050;
    default:
        return 1000;
    }
}

void k9172config::OnHelp()
{
    framework::ShowHelp(HelpContextForPage(GetActiveIndex()), QString::fromLatin1(res::kHelpCaption));
}
