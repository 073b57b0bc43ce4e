/*
 * Passes the base class the dialog number, layout builder and title.
 */
#include "pages/status_page.h"

#include "pages/status_page_layout.h"

k9172status::k9172status() : PropertyPage(140, BuildStatusPageLayout, QStringLiteral("  Status  "))
{
}
