/*
 * Gives dialog 182 its layout builder and title, and switches the page's profile controls on or
 * off as a group.
 */
#include "profiles/profile_page.h"

#include "profiles/profile_page_layout.h"

k9172profile::k9172profile() : PropertyPage(182, BuildProfilePageLayout, QStringLiteral("Profile Setting")) {}

void k9172profile::EnableProfileControls(bool enable, bool newOnly)
{
    for (int id : {IDC_REJOIN, IDC_EDIT_PROFILE, IDC_DELETE_PROFILE, IDC_PROFILE_LIST, IDC_RENAME_PROFILE,
                   IDC_ACTIVE_PROFILE})
        enableItem(id, enable);
    // With enable false and newOnly true, this stays the one usable control of the group.
    enableItem(IDC_NEW_PROFILE, newOnly || enable);
}
