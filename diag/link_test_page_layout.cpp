/*
 * Fills the host from the generated form; ui may go afterwards, since the host's widget tree owns
 * the widgets.
 */
#include "diag/link_test_page_layout.h"

#include "ui_link_test_page.h"

void BuildLinkTestPageLayout(QWidget* host)
{
    Ui::k9172linktest ui;
    ui.setupUi(host);
}
