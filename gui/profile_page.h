#pragma once
// The "Profile Setting" page of the main sheet (dialog 182): the profile list with New, Edit, Delete and
// Rename, the active profile and Re-join, and the entry by which a network chosen on the Site Survey page
// becomes a profile.

#include "framework/property_page.h"
#include "gui/page_services.h"

#include <QStringList>

class k9172profile final : public framework::PropertyPage, public gui::ServicedPage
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
    bool OnInitDialog() override;
    void DoDataExchange(framework::DataExchange& exchange) override;
    void OnCommand(int id, int notification) override;
    void OnNewProfile();
    void OnEditProfile();
    void OnDeleteProfile();
    void OnRenameProfile();
    void OnEditListChange();
    void OnActiveListChange();
    void OnRejoin();
    // A network was chosen on the Site Survey page: the survey selection becomes a profile, or activates the
    // committed profile of that name.
    void CreateProfileFromSurvey();

    // The hidden controls' members; they stay 0.
    int m_useZeroConfig = 0;
    int m_sameSsid = 0;

private:
    // ApplyActiveProfile, then DownloadSettings.
    void apply();
    void showProfileName(const QString& name);
    void rewriteList();
    void enableListControls(bool enable);
    void enableForListedProfiles();
    QStringList listedNames() const;
    // Runs the profile sheet on the current profile: IDOK or IDCANCEL.
    int runProfileSheet();
};
