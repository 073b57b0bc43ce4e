#pragma once
// The "Link Test" page of the main sheet (dialog 144).

#include "framework/property_page.h"

class k9172linktest final : public framework::PropertyPage
{
public:
    enum Control : int {
        IDC_TEST_COUNT = 1002,
        IDC_PROGRESS = 1017,
        IDC_HOST_ADDRESS = 1063,
        IDC_PACKET_SIZE = 1103,
        IDC_PACKET_COUNT = 1104,
        IDC_START_TEST = 1105,
        IDC_CYCLES_DONE = 1106,
        IDC_MINIMUM = 1107,
        IDC_MAXIMUM = 1108,
        IDC_AVERAGE = 1109,
        IDC_TIMEOUTS = 1110,
        IDC_SENT = 1112,
        IDC_RECEIVED = 1113,
        IDC_LOST = 1114,
    };
    static constexpr int kControls[] = {
        IDC_TEST_COUNT, IDC_PROGRESS,    IDC_HOST_ADDRESS, IDC_PACKET_SIZE, IDC_PACKET_COUNT,
        IDC_START_TEST, IDC_CYCLES_DONE, IDC_MINIMUM,      IDC_MAXIMUM,     IDC_AVERAGE,
        IDC_TIMEOUTS,   IDC_SENT,        IDC_RECEIVED,     IDC_LOST,
    };

    k9172linktest();

    // The start button follows forceButton when it is set, else inputs; the inputs follow inputs.
    void EnableTestControls(bool inputs, bool forceButton);
    // A test is in progress with further cycles to start.
    bool TestRunning() const { return m_cyclesRemaining != 0; }

private:
    // Test cycles still to start after the current one.
    unsigned m_cyclesRemaining = 0;
};
