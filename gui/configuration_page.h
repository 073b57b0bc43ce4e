#pragma once
// The "Configuration" page of the profile sheet (dialog 141): operation mode, SSID, connection rate and, in
// Ad-Hoc mode, the channel among those the adapter's region allows. It loads and saves the current profile.

#include "framework/property_page.h"
#include "gui/sheet_state.h"

#include <string>

class k9172configuration final : public framework::PropertyPage
{
public:
    enum Control : int {
        IDC_CHANNEL = 1004,
        IDC_AD_HOC = 1029,
        IDC_INFRASTRUCTURE = 1030,
        IDC_SSID = 1067,
        IDC_RATE = 1069,
        IDC_REGION = 1129,
    };
    static constexpr int kControls[] = {IDC_CHANNEL, IDC_AD_HOC, IDC_INFRASTRUCTURE,
                                        IDC_SSID,    IDC_RATE,   IDC_REGION};
    static constexpr int kMaxSsidChars = 128;

    // Loads the current profile, or seeds it when it is not committed; asks the adapter for its region; takes
    // over the survey selection when the survey flag is set.
    explicit k9172configuration(gui::SheetState& state);

    bool OnInitDialog() override;
    void DoDataExchange(framework::DataExchange& exchange) override;
    void OnCommand(int id, int notification) override;
    bool OnApply() override;
    void OnAdHoc();
    void OnInfrastructure();
    void FillChannelList(int first, int last);

    int m_mode = 1;
    int m_channelIndex = 6;
    int m_rateIndex = 0;
    // The SSID as shown; m_ssidBytes are the bytes it was loaded from (the store's or the survey's).
    QString m_ssid = QStringLiteral("ANY");
    std::string m_ssidBytes = "ANY";
    int m_regionCode = 0;
    int m_fromSurvey = 0;
    QString m_surveyChannel;

private:
    void fillByRegion(int regionCode, bool adHocIndex, int storedChannel);

    gui::SheetState& m_state;
    std::string m_section;
    // The channel of the list's first item, as the list was last filled.
    int m_firstListedChannel = 0;
};
