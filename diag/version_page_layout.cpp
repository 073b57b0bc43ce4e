/*
 * Builds the generated form into host, whose child widgets outlive the local Ui object.
 */
#include "diag/version_page_layout.h"

#include "ui_version_page.h"

void BuildVersionPageLayout(QWidget* host)
{
    Ui::k9172about ui;
    ui.setupUi(host);
}
