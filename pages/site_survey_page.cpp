/*
 * Passes the base class the dialog number, layout builder and title.
 */
#include "pages/site_survey_page.h"

#include "pages/site_survey_page_layout.h"

k9172sitesurvey::k9172sitesurvey() : PropertyPage(145, BuildSiteSurveyPageLayout, QStringLiteral("  Site Survey  "))
{
}
