#pragma once
// The "Profile Setting" page of the main sheet (dialog 182).

#include "framework/property_page.h"

class k9172profile final : public framework::PropertyPage
{
public:
    enum Control : int {
        IDC_ACTIVE_PROFILE = 1003,
        IDC_NEW_PROFILE = 1006,
        IDC_SAME_SSID = 1008,
        IDC_PROFILE_LIST = 1013,
        IDC_USE_PROFILE = 1029,
        IDC_USE_ZERO_CONFIG = 1030,
        IDC_EDIT_PROFILE = 1037,
        IDC_DELETE_PROFILE = 1043,
        IDC_RENAME_PROFILE = 1134,
        IDC_REJOIN = 1136,
    };
    static constexpr int kControls[] = {
        IDC_ACTIVE_PROFILE,  IDC_NEW_PROFILE,  IDC_SAME_SSID,      IDC_PROFILE_LIST,   IDC_USE_PROFILE,
        IDC_USE_ZERO_CONFIG, IDC_EDIT_PROFILE, IDC_DELETE_PROFILE, IDC_RENAME_PROFILE, IDC_REJOIN,
    };

    k9172profile();

    // Enables the page's controls together; "new profile" alone when newOnly.
    void EnableProfileControls(bool enable, bool newOnly);
};
