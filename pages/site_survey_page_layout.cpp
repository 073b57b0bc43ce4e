/*
 * Fills host with the form's widgets, which host then owns.
 */
#include "pages/site_survey_page_layout.h"

#include "ui_site_survey_page.h"

void BuildSiteSurveyPageLayout(QWidget* host)
{
    Ui::k9172sitesurvey ui;
    ui.setupUi(host);
}
