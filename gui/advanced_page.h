#pragma once
// The "Advanced Config" page of the profile sheet (dialog 177): power save, beacon interval and antenna
// diversity of the current profile, and six further values whose controls are hidden but carry them through.

#include "framework/property_page.h"

#include <span>
#include <string>

class CAdvanceDlg final : public framework::PropertyPage
{
public:
    enum Control : int {
        IDC_ANTENNA = 1014,
        IDC_RTS_RETRY = 1038,
        IDC_DATA_RETRY_UPDOWN = 1057,
        IDC_RTS_RETRY_UPDOWN = 1058,
        IDC_ATIM_UPDOWN = 1065,
        IDC_BEACON_UPDOWN = 1066,
        IDC_FRAG_THRESHOLD = 1072,
        IDC_FRAG_THRESHOLD_UPDOWN = 1073,
        IDC_RTS_THRESHOLD = 1074,
        IDC_RTS_THRESHOLD_UPDOWN = 1075,
        IDC_ATIM = 1076,
        IDC_BEACON = 1077,
        IDC_DATA_RETRY = 1078,
        IDC_ANTENNA_DISABLE = 1079,
        IDC_POWER_SAVE = 1137,
    };
    static constexpr int kControls[] = {
        IDC_ANTENNA,
        IDC_RTS_RETRY,
        IDC_DATA_RETRY_UPDOWN,
        IDC_RTS_RETRY_UPDOWN,
        IDC_ATIM_UPDOWN,
        IDC_BEACON_UPDOWN,
        IDC_FRAG_THRESHOLD,
        IDC_FRAG_THRESHOLD_UPDOWN,
        IDC_RTS_THRESHOLD,
        IDC_RTS_THRESHOLD_UPDOWN,
        IDC_ATIM,
        IDC_BEACON,
        IDC_DATA_RETRY,
        IDC_ANTENNA_DISABLE,
        IDC_POWER_SAVE,
    };

    // One of the nine values: its profile value, field, control, up-down and the range the page accepts.
    struct Value
    {
        const char* profileValue;
        int CAdvanceDlg::*field;
        int control;
        int upDown; // 0: none
        int low;
        int high;
        bool shown;
    };
    // In the order of the store and of the data exchange.
    static std::span<const Value> Values();

    // Loads the current profile, or seeds it with the defaults when it is not committed.
    CAdvanceDlg();

    bool OnInitDialog() override;
    void DoDataExchange(framework::DataExchange& exchange) override;
    void OnCommand(int id, int notification) override;
    bool OnApply() override;
    void OnAntennaDisable();

    int m_antennaDisable = 0;
    int m_antenna = 0;
    int m_atim = 0;
    int m_beacon = 100;
    int m_dataRetry = 8;
    int m_fragThreshold = 2346;
    int m_rtsRetry = 4;
    int m_rtsThreshold = 2346;
    int m_powerSave = 0;
};
