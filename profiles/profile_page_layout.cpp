/*
 * Fills a host widget with the controls of the generated form.
 */
#include "profiles/profile_page_layout.h"

#include "ui_profile_page.h"

void BuildProfilePageLayout(QWidget* host)
{
    // Holds only pointers: the widgets become children of host and outlive it.
    Ui::k9172profile ui;
    ui.setupUi(host);
}
