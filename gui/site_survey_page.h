#pragma once
// The "Site Survey" page of the main sheet (dialog 145): the networks of the last survey. The status poll
// fills the survey list and the count; the page rebuilds its list on WM_PAGE_REFRESH. Search and a pick go
// to the main sheet's services: a pick hands the network to the Profile Setting page.

#include "driver/survey_network.h"
#include "framework/property_page.h"
#include "gui/page_services.h"

#include <optional>
#include <string>
#include <vector>

class k9172sitesurvey final : public framework::PropertyPage, public gui::ServicedPage
{
public:
    enum Control : int {
        IDC_NETWORK_LIST = 1050,
        IDC_SEARCH = 1097,
        IDC_SELECT = 1098,
        IDC_NETWORK_COUNT = 1099,
    };
    static constexpr int kControls[] = {IDC_NETWORK_LIST, IDC_SEARCH, IDC_SELECT, IDC_NETWORK_COUNT};

    k9172sitesurvey();

    bool OnInitDialog() override;
    void DoDataExchange(framework::DataExchange& exchange) override;
    intptr_t OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;
    void OnCommand(int id, int notification) override;
    void EnableSurveyControls(bool enable);
    void OnSearch();
    void OnRefreshList();
    void OnListClick();
    void OnListDoubleClick();
    void OnSelect();
    // Empties the list while a survey runs; the highlighted network is kept, to be found again among the
    // results.
    void ClearList();

    uint32_t m_scanCount = 0;
    QString m_networkCountText;
    // The row last clicked or picked, or where a refresh found its network again; -1 for none.
    int m_selectedIndex = -1;
    // The networks of the last survey, in the driver's order; at most 15.
    std::vector<driver::SurveyNetwork> m_surveyList;

private:
    // The highlighted network, by its BSSID and SSID bytes; nothing when no row is highlighted.
    struct Highlight
    {
        std::string bssid;
        std::string ssid;
    };
    void rememberHighlight();

    // The networks the list's rows show, row by row: what a pick reads.
    std::vector<driver::SurveyNetwork> m_shownList;
    std::optional<Highlight> m_highlight;
};
