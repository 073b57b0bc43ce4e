#include "diag/version_page.h"

#include "diag/version_page_layout.h"

k9172about::k9172about() : PropertyPage(148, BuildVersionPageLayout, QStringLiteral("  Version  "))
{
}
