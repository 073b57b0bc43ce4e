/*
 * Sets up the page and locks or unlocks its inputs, with the start button able to stay enabled
 * while they are locked.
 */
#include "diag/link_test_page.h"

#include "diag/link_test_page_layout.h"

k9172linktest::k9172linktest() : PropertyPage(144, BuildLinkTestPageLayout, QStringLiteral("  Link Test  "))
{
}

void k9172linktest::EnableTestControls(bool inputs, bool forceButton)
{
    enableItem(IDC_START_TEST, forceButton || inputs);
    for (int id : {IDC_TEST_COUNT, IDC_PACKET_COUNT, IDC_PACKET_SIZE, IDC_TEST_HOST})
        enableItem(id, inputs);
}
