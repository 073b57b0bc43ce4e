#include "diag/link_test_page.h"

#include "diag/link_test_page_layout.h"

k9172linktest::k9172linktest() : PropertyPage(144, BuildLinkTestPageLayout, QStringLiteral("  Link Test  "))
{
}
