#include "gui/site_survey_page.h"

#include "driver/driver_channel.h"
#include "driver/status_logic.h"
#include "framework/control_ids.h"
#include "framework/data_exchange.h"
#include "framework/layout.h"
#include "gui/display_text.h"
#include "gui/sheet_state.h"
#include "ui_site_survey_page.h"

using namespace framework;

SurveyValues SplitSurveyEntry(const std::string& entry)
{
    // Read from the end: a network may name itself with the separators to spoof the other columns.
    driver::SurveyFields fields = driver::SplitSurveyEntry(entry);
    return {std::move(fields.ssid),   std::move(fields.kind),   std::move(fields.channel),
            std::move(fields.security), std::move(fields.signal), std::move(fields.bssid)};
}

k9172sitesurvey::k9172sitesurvey()
    : PropertyPage(145, framework::BuildForm<Ui::k9172sitesurvey>, QStringLiteral("  Site Survey  "))
{
}

bool k9172sitesurvey::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    if (!driver::ReopenAdapter())
        EnableSurveyControls(false);
    const struct
    {
        const char* title;
        int width;
    } columns[] = {{"SSID", 180},      {"NetType", 75},  {"Channel", 70},
                   {"Encryption", 90}, {"Strength", 70}, {"Mac Address", 120}};
    int column = 0;
    for (const auto& heading : columns) {
        insertColumn(IDC_NETWORK_LIST, column, QString::fromLatin1(heading.title), heading.width);
        ++column;
    }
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
    if (id == IDC_SEARCH && notification == BN_CLICKED)
        OnSearch();
}

void k9172sitesurvey::EnableSurveyControls(bool enable)
{
    for (int id : {IDC_NETWORK_LIST, IDC_SEARCH, IDC_SELECT})
        enableItem(id, enable);
}

void k9172sitesurvey::OnSearch()
{
    if (gui::SheetState* state = gui::TheSheetState()) {
        state->scanDelay = true;
        gui::SendToMainSheet(gui::WM_START_SURVEY);
    }
}

void k9172sitesurvey::OnRefreshList()
{
    UpdateData(false);
    deleteAllRows(IDC_NETWORK_LIST);
    int row = 0;
    for (const std::string& entry : m_surveyList) {
        const SurveyValues values = SplitSurveyEntry(entry);
        insertRow(IDC_NETWORK_LIST, row, DisplayText(values.ssid));
        const std::string* rest[] = {&values.kind, &values.channel, &values.security, &values.signal,
                                     &values.bssid};
        for (int column = 1; column <= 5; ++column)
            setRowText(IDC_NETWORK_LIST, row, column, DisplayText(*rest[column - 1]));
        ++row;
    }
}
