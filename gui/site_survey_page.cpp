#include "gui/site_survey_page.h"

#include "driver/driver_channel.h"
#include "framework/control_ids.h"
#include "framework/data_exchange.h"
#include "framework/layout.h"
#include "gui/display_text.h"
#include "ui_site_survey_page.h"

using namespace framework;

namespace {

struct Column
{
    const char* title;
    int width;
};

constexpr Column kColumns[] = {{"SSID", 180},      {"NetType", 75},  {"Channel", 70},
                               {"Encryption", 90}, {"Strength", 70}, {"Mac Address", 120}};

} // namespace

k9172sitesurvey::k9172sitesurvey()
    : PropertyPage(145, framework::BuildForm<Ui::k9172sitesurvey>, QStringLiteral("  Site Survey  "))
{
}

bool k9172sitesurvey::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    if (!driver::ReopenAdapter())
        EnableSurveyControls(false);
    int column = 0;
    for (const Column& heading : kColumns)
        insertColumn(IDC_NETWORK_LIST, column++, QString::fromLatin1(heading.title), heading.width, true);
    if (gui::PageServices* given = services())
        given->StartSurvey();
    return true;
}

void k9172sitesurvey::DoDataExchange(DataExchange& dx)
{
    // The count is the driver's, not the user's: it is shown, never validated.
    if (!dx.saving())
        dx.Text(IDC_NETWORK_COUNT, m_networkCountText);
}

intptr_t k9172sitesurvey::OnMessage(unsigned message, uintptr_t, intptr_t)
{
    if (message == WM_PAGE_REFRESH)
        OnRefreshList();
    return 0;
}

void k9172sitesurvey::OnCommand(int id, int notification)
{
    // Enter in the list picks the highlighted row, as Select does.
    const bool select = (id == IDC_SELECT && notification == BN_CLICKED) ||
                        (id == IDC_NETWORK_LIST && notification == NM_RETURN);
    if (id == IDC_SEARCH && notification == BN_CLICKED)
        OnSearch();
    else if (select)
        OnSelect();
    else if (id == IDC_NETWORK_LIST && notification == NM_CLICK)
        OnListClick();
    else if (id == IDC_NETWORK_LIST && notification == NM_DBLCLK)
        OnListDoubleClick();
}

void k9172sitesurvey::EnableSurveyControls(bool enable)
{
    for (int id : {IDC_NETWORK_LIST, IDC_SEARCH, IDC_SELECT})
        enableItem(id, enable);
}

void k9172sitesurvey::OnSearch()
{
    if (gui::PageServices* given = services()) {
        given->State().scanDelay = true;
        given->StartSurvey();
    }
}

void k9172sitesurvey::OnRefreshList()
{
    // Rebuilt whole each time, so that a refresh without new results never lists a network twice.
    deleteAllRows(IDC_NETWORK_LIST);
    int row = 0;
    for (const driver::SurveyNetwork& network : m_surveyList) {
        insertRow(IDC_NETWORK_LIST, row, DisplayText(network.ssid));
        int column = 1;
        for (const std::string* value :
             {&network.kind, &network.channel, &network.security, &network.signal, &network.bssid})
            setRowText(IDC_NETWORK_LIST, row, column++, DisplayText(*value));
        ++row;
    }
    if (m_selectedIndex >= 0 && m_selectedIndex < row)
        selectRow(IDC_NETWORK_LIST, m_selectedIndex);
    UpdateData(false);
}

void k9172sitesurvey::OnListClick()
{
    m_selectedIndex = rowAt(IDC_NETWORK_LIST, messagePos());
    // A click on empty space leaves no row highlighted, so that Select then picks nothing.
    if (m_selectedIndex < 0)
        selectRow(IDC_NETWORK_LIST, -1);
}

void k9172sitesurvey::OnListDoubleClick()
{
    OnListClick();
    OnSelect();
}

void k9172sitesurvey::OnSelect()
{
    // The pick is the highlighted row, whether the mouse or the keyboard put the highlight there.
    if (isCreated())
        m_selectedIndex = selectedRow(IDC_NETWORK_LIST);
    if (m_selectedIndex < 0)
        return;
    gui::PageServices* given = services();
    // A pick whose network cannot be read (the list was rebuilt with fewer networks since the click, or the
    // adapter is gone) picks nothing: the previous pick must never be made or applied in its place.
    const auto index = static_cast<size_t>(m_selectedIndex);
    if (!given || driver::AdapterHandle() == platform::kInvalidDevice || index >= m_surveyList.size())
        return;
    const driver::SurveyNetwork& network = m_surveyList[index];
    given->State().surveySelection = {network.ssid.substr(0, 32), network.kind, network.channel,
                                      network.security, driver::BssidWithoutColons(network.bssid)};
    given->CreateProfileFromSurvey();
}
