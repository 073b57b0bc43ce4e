/*
 * Loads the mode, SSID, rate and channel of the current profile, lets a survey selection override
 * them, and writes them back on apply. The mode and channel also go into the shared sheet state,
 * where they outlast a single handler. The channel list yields only an index, so a channel number
 * is that index plus the first listed channel; each refill therefore has to go through
 * FillChannelList, which records that first channel.
 */
#include "gui/configuration_page.h"

#include "driver/driver_channel.h"
#include "driver/driver_commands.h"
#include "framework/data_exchange.h"
#include "framework/layout.h"
#include "gui/display_text.h"
#include "profiles/channel_regions.h"
#include "profiles/profile_store.h"
#include "profiles/profile_values.h"
#include "ui_configuration_page.h"

using namespace framework;

namespace {

constexpr const char* kSeeded[] = {"SSID", "NetworkType", "ChanSel", "ConRate", "BSSID"};

std::string CurrentSection()
{
    return profiles::ProfileSection(profiles::GetProfileString("Profile", "CurrentProfile", ""));
}

// Keeps the low 16 bits, so that the value fits the record's channel field: a stored -1 reads as
// 65535.
int StoredChannel(const std::string& section)
{
    return profiles::ReadProfileInt(section, "ChanSel") & 0xffff;
}

} // namespace

k9172configuration::k9172configuration(gui::SheetState& state)
    : PropertyPage(141, BuildForm<Ui::k9172configuration>, QStringLiteral("Configuration")), m_state(state),
      m_section(CurrentSection())
{
    if (profiles::ReadProfileInt(m_section, "valid") != 0) {
        m_ssidBytes = profiles::ReadProfileText(m_section, "SSID");
        // A mode or rate that names no item loads its new-profile default: the lists always show a choice,
        // and the page never stores one that does not exist.
        m_mode = profiles::ReadProfileChoice(m_section, "NetworkType");
        m_state.record.Channel = static_cast<uint16_t>(StoredChannel(m_section));
        m_rateIndex = profiles::ReadProfileChoice(m_section, "ConRate");
        profiles::WriteProfileString(m_section, "BSSID", nullptr);
    } else {
        // This branch fills the store only. The members keep their initialisers, which are
        // infrastructure mode and the SSID "ANY", unless the survey replaces them below.
        const profiles::SeedSources sources{m_state.record.Channel, m_state.surveySelection.bssid};
        const profiles::StoreChange change;
        profiles::SeedProfileValues(m_section, kSeeded, &sources);
    }

    driver::DriverCommandBlock block;
    // When the query fails, the region code stays 0.
    if (driver::Query(block, driver::CMD_REGION_DOMAIN))
        m_regionCode = block.u16(0);

    // Comes after the profile is loaded, so that the survey wins. Only the kind "IBSS" selects
    // mode 0; any other text selects mode 1.
    if (m_state.surveyFlag) {
        const gui::SurveySelection& survey = m_state.surveySelection;
        m_ssidBytes = survey.ssid;
        m_mode = survey.kind == "IBSS" ? 0 : 1;
        m_surveyChannel = QString::fromStdString(survey.channel);
        m_fromSurvey = 1;
    }
    // Derived once the bytes are final: OnApply compares the shown text with these bytes to tell
    // whether the user edited it.
    m_ssid = DisplayText(m_ssidBytes);
    m_state.editedNetworkType = m_mode;
}

bool k9172configuration::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    if (m_mode == 1) {
        enableItem(IDC_CHANNEL, false);
        enableItem(IDC_REGION, false);
        // Stored right away, because OnApply writes the channel only in Ad-Hoc mode.
        if (m_fromSurvey)
            profiles::WriteProfileInt(m_section, "ChanSel", m_surveyChannel.toInt());
    } else {
        enableItem(IDC_REGION, false);
        fillByRegion(m_regionCode, false, StoredChannel(m_section));
        // The survey's channel may lie outside the region's list, so the list is refilled with 1
        // to 14. Channel 6 then has index 5.
        if (m_fromSurvey) {
            FillChannelList(1, 14);
            m_channelIndex = m_surveyChannel.toInt() - 1;
        }
    }
    UpdateData(false);
    return true;
}

void k9172configuration::DoDataExchange(DataExchange& dx)
{
    // The order of the buttons gives m_mode its meaning: 0 is Ad-Hoc, 1 is infrastructure.
    dx.Radio({IDC_AD_HOC, IDC_INFRASTRUCTURE}, m_mode);
    dx.CBIndex(IDC_CHANNEL, m_channelIndex);
    dx.CBIndex(IDC_RATE, m_rateIndex);
    dx.CBString(IDC_SSID, m_ssid);
    dx.MaxChars(IDC_SSID, m_ssid, kMaxSsidChars);
    dx.CBIndex(IDC_REGION, m_regionCode);
}

// Every notification marks the page as changed before it is handled.
void k9172configuration::OnCommand(int id, int notification)
{
    SetModified(true);
    if (notification != BN_CLICKED)
        return;
    if (id == IDC_AD_HOC)
        OnAdHoc();
    else if (id == IDC_INFRASTRUCTURE)
        OnInfrastructure();
}

void k9172configuration::fillByRegion(int regionCode, bool adHocIndex, int storedChannel)
{
    const auto channels = profiles::ChannelsOfRegion(regionCode);
    // A region without a channel range leaves both the list and the index as they were.
    if (!channels)
        return;
    FillChannelList(channels->first, channels->last);
    // With channels 1 to 11 and a stored channel of 6 the index is 5. When adHocIndex is set, the
    // region's own default index is used and storedChannel is ignored.
    m_channelIndex = adHocIndex ? channels->adHocIndex : storedChannel - channels->first;
}

void k9172configuration::OnAdHoc()
{
    // Saved before the exchange, which overwrites m_regionCode with the selection of the region
    // list.
    const int region = m_regionCode;
    UpdateData(true);
    enableItem(IDC_CHANNEL, true);
    m_state.editedNetworkType = 0;
    fillByRegion(region, true, 0);
    UpdateData(false);
}

void k9172configuration::OnInfrastructure()
{
    UpdateData(true);
    enableItem(IDC_CHANNEL, false);
    enableItem(IDC_REGION, false);
    m_state.editedNetworkType = 1;
}

void k9172configuration::FillChannelList(int first, int last)
{
    resetContent(IDC_CHANNEL);
    for (int channel = first; channel <= last; ++channel)
        addString(IDC_CHANNEL, QStringLiteral("Channel %1").arg(channel));
    m_firstListedChannel = first;
}

bool k9172configuration::OnApply()
{
    UpdateData(true);
    // Looked up again, since another profile may have become current after the constructor ran.
    m_section = CurrentSection();
    const profiles::StoreChange change;
    // An SSID is bytes: kept as they came unless the user edited the text.
    profiles::WriteProfileString(m_section, "SSID", BytesOfShownText(m_ssidBytes, m_ssid).c_str());
    profiles::WriteProfileInt(m_section, "NetworkType", m_mode);
    if (m_mode == 0) {
        // Without a selection the record keeps its channel, and that one is stored. Otherwise
        // index 5 in a list that starts at channel 1 gives channel 6.
        if (currentSelection(IDC_CHANNEL) >= 0)
            m_state.record.Channel =
                static_cast<uint16_t>(m_firstListedChannel + currentSelection(IDC_CHANNEL));
        profiles::WriteProfileInt(m_section, "ChanSel", m_state.record.Channel);
    }
    profiles::WriteProfileInt(m_section, "ConRate", m_rateIndex);
    return PropertyPage::OnApply();
}
