#include "gui/profile_page.h"

#include "framework/layout.h"
#include "ui_profile_page.h"

k9172profile::k9172profile()
    : PropertyPage(182, framework::BuildForm<Ui::k9172profile>, QStringLiteral("Profile Setting"))
{
}

void k9172profile::EnableProfileControls(bool enable, bool newOnly)
{
    for (int id : {IDC_REJOIN, IDC_EDIT_PROFILE, IDC_DELETE_PROFILE, IDC_PROFILE_LIST, IDC_RENAME_PROFILE,
                   IDC_ACTIVE_PROFILE, IDC_SAME_SSID})
        enableItem(id, enable);
    enableItem(IDC_NEW_PROFILE, newOnly || enable);
}
