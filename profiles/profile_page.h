#pragma once
// The "Profile Setting" page of the main sheet (dialog 182).

#include "framework/property_page.h"

enum ProfileControl {
    IDC_ACTIVE_PROFILE = 1003,
    IDC_NEW_PROFILE = 1006,
    IDC_PROFILE_LIST = 1013,
    IDC_EDIT_PROFILE = 1037,
    IDC_DELETE_PROFILE = 1043,
    IDC_RENAME_PROFILE = 1134,
    IDC_REJOIN = 1136,
};

class k9172profile final : public framework::PropertyPage
{
public:
    k9172profile();

    // Enables the page's controls together; "new profile" alone when newOnly.
    void EnableProfileControls(bool enable, bool newOnly);
};
