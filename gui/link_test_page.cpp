#include "gui/link_test_page.h"

#include "framework/layout.h"
#include "ui_link_test_page.h"

k9172linktest::k9172linktest()
    : PropertyPage(144, framework::BuildForm<Ui::k9172linktest>, QStringLiteral("  Link Test  "))
{
}

void k9172linktest::EnableTestControls(bool inputs, bool forceButton)
{
    enableItem(IDC_START_TEST, forceButton || inputs);
    for (int id : {IDC_HOST_ADDRESS, IDC_PACKET_COUNT, IDC_PACKET_SIZE, IDC_TEST_COUNT})
        enableItem(id, inputs);
}
