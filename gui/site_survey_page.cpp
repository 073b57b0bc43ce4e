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
    rememberHighlight();
    // Rebuilt whole each time, so that a refresh without new results never lists a network twice.
    deleteAllRows(IDC_NETWORK_LIST);
    m_shownList = m_surveyList;
    int row = 0;
    for (const driver::SurveyNetwork& network : m_shownList) {
        insertRow(IDC_NETWORK_LIST, row, DisplayText(network.ssid));
        int column = 1;
        for (const std::string* value :
             {&network.kind, &network.channel, &network.security, &network.signal, &network.bssid})
            setRowText(IDC_NETWORK_LIST, row, column++, DisplayText(*value));
        ++row;
    }
    // The columns take the width their texts need, so that no security text, strength or address is cut
    // and as many columns as possible are seen side by side.
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column)
        fitColumnWidth(IDC_NETWORK_LIST, column);
    // The highlight stays on the network the user chose, wherever the new survey lists it; a network that
    // is no longer listed leaves no row highlighted, so that Select never picks a row nobody chose.
    m_selectedIndex = -1;
    if (m_highlight) {
        for (size_t i = 0; i < m_shownList.size(); ++i) {
            if (m_shownList[i].bssid == m_highlight->bssid && m_shownList[i].ssid == m_highlight->ssid) {
                m_selectedIndex = static_cast<int>(i);
                break;
            }
        }
    }
    selectRow(IDC_NETWORK_LIST, m_selectedIndex);
    if (m_selectedIndex < 0)
        m_highlight.reset();
    UpdateData(false);
}

void k9172sitesurvey::ClearList()
{
    rememberHighlight();
    deleteAllRows(IDC_NETWORK_LIST);
    m_shownList.clear();
}

void k9172sitesurvey::rememberHighlight()
{
    // An empty list has lost its rows to a survey under way: the network highlighted before it still counts.
    if (!isCreated() || rowCount(IDC_NETWORK_LIST) == 0)
        return;
    const int row = selectedRow(IDC_NETWORK_LIST);
    if (row >= 0 && static_cast<size_t>(row) < m_shownList.size())
        m_highlight = Highlight{m_shownList[static_cast<size_t>(row)].bssid,
                                m_shownList[static_cast<size_t>(row)].ssid};
    else
        m_highlight.reset();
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
    // A pick whose network cannot be read (no row shows it any more, or the adapter is gone) picks nothing:
    // the previous pick must never be made or applied in its place. The pick reads the network its row shows.
    const auto index = static_cast<size_t>(m_selectedIndex);
    if (!given || driver::AdapterHandle() == platform::kInvalidDevice || index >= m_shownList.size())
        return;
    given->PickSurveyNetwork(m_shownList[index]);
}
