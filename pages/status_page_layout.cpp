/*
 * Fills host with the form's widgets, which host then owns.
 */
#include "pages/status_page_layout.h"

#include "ui_status_page.h"

void BuildStatusPageLayout(QWidget* host)
{
    Ui::k9172status ui;
    ui.setupUi(host);
}
