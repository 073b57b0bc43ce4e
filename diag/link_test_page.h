#pragma once
// The "Link Test" page of the main sheet (dialog 144).

#include "framework/property_page.h"

enum LinkTestControl {
    IDC_TEST_HOST = 1002,
    IDC_TEST_COUNT = 1063,
    IDC_PACKET_SIZE = 1103,
    IDC_PACKET_COUNT = 1104,
    IDC_START_TEST = 1105,
};

class k9172linktest final : public framework::PropertyPage
{
public:
    k9172linktest();

    // The start button follows forceButton when it is set, else inputs; the inputs follow inputs.
    void EnableTestControls(bool inputs, bool forceButton);

    // Test cycles still to start after the current one; nonzero while a test runs.
    unsigned m_cyclesRemaining = 0;
};
