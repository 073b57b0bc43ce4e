/*
 * A table of nine rows drives the page: a row ties a stored value to a member, a control and a
 * range, and loading, data exchange, spin ranges and saving all loop over it. The constructor
 * fills the members from the current profile, OnInitDialog hands them to the controls, and OnApply
 * fetches them back and writes them. Loading and saving each look up the section anew, so a save
 * goes to the profile that is current at that moment.
 */
#include "gui/advanced_page.h"

#include "framework/data_exchange.h"
#include "framework/layout.h"
#include "profiles/profile_store.h"
#include "profiles/profile_values.h"
#include "ui_advanced_page.h"

using namespace framework;

namespace {

using D = CAdvanceDlg;

// A row whose control is neither a check box nor the antenna list is exchanged as text with its
// range, so another numeric row needs no further code. The last column tells the constructor
// whether the user can see the control.
constexpr D::Value kValues[] = {
    {"AntennaDisable", &D::m_antennaDisable, D::IDC_ANTENNA_DISABLE, 0, 0, 1, false},
    {"Antenna", &D::m_antenna, D::IDC_ANTENNA, 0, 0, 1, true},
    {"Atim", &D::m_atim, D::IDC_ATIM, D::IDC_ATIM_UPDOWN, 0, 20, false},
    {"Beacon", &D::m_beacon, D::IDC_BEACON, D::IDC_BEACON_UPDOWN, 20, 1000, true},
    {"DataRetry", &D::m_dataRetry, D::IDC_DATA_RETRY, D::IDC_DATA_RETRY_UPDOWN, 1, 128, false},
    {"FragThreshold", &D::m_fragThreshold, D::IDC_FRAG_THRESHOLD, D::IDC_FRAG_THRESHOLD_UPDOWN, 256, 2346,
     false},
    {"RTSRetry", &D::m_rtsRetry, D::IDC_RTS_RETRY, D::IDC_RTS_RETRY_UPDOWN, 1, 128, false},
    {"RTSThreshold", &D::m_rtsThreshold, D::IDC_RTS_THRESHOLD, D::IDC_RTS_THRESHOLD_UPDOWN, 256, 2346, false},
    {"EnPowerSave", &D::m_powerSave, D::IDC_POWER_SAVE, 0, 0, 1, true},
};

std::string CurrentSection()
{
    return profiles::ProfileSection(profiles::GetProfileString("Profile", "CurrentProfile", ""));
}

} // namespace

std::span<const CAdvanceDlg::Value> CAdvanceDlg::Values()
{
    return kValues;
}

CAdvanceDlg::CAdvanceDlg() : PropertyPage(177, BuildForm<Ui::CAdvanceDlg>, QStringLiteral("Advanced Config"))
{
    const std::string section = CurrentSection();
    if (profiles::ReadProfileInt(section, "valid") != 0) {
        // A missing value loads its new-profile default, and so does a hidden value outside its range: the
        // user could neither see nor correct it, and the page could not be left but by Cancel. So does a
        // choice that names no item of its list, which the list could not show and OK would store as -1.
        for (const Value& value : kValues) {
            const int fallback = profiles::ProfileValueRow(value.profileValue).newInt;
            int stored = profiles::GetProfileInt(section, value.profileValue, fallback);
            // A value with a list of choices is checked against that list; the range test is for
            // the hidden others. A hidden Atim of 50, for instance, lies outside 0 to 20 and
            // becomes its fallback.
            if (profiles::ProfileChoiceCount(section, value.profileValue) > 0)
                stored = profiles::ReadProfileChoice(section, value.profileValue);
            else if (!value.shown && (stored < value.low || stored > value.high))
                stored = fallback;
            this->*value.field = stored;
        }
    } else {
        // The members still hold their initialisers here, such as 100 for the beacon, and those
        // are what the profile receives.
        const profiles::StoreChange change;
        for (const Value& value : kValues)
            profiles::WriteProfileInt(section, value.profileValue, this->*value.field);
    }
}

bool CAdvanceDlg::OnInitDialog()
{
    PropertyPage::OnInitDialog();
    for (const Value& value : kValues) {
        if (value.upDown != 0)
            setRange(value.upDown, value.low, value.high);
    }
    if (m_antennaDisable == 1)
        enableItem(IDC_ANTENNA, false);
    UpdateData(false);
    return true;
}

void CAdvanceDlg::DoDataExchange(DataExchange& dx)
{
    for (const Value& value : kValues) {
        int& field = this->*value.field;
        if (value.control == IDC_ANTENNA_DISABLE || value.control == IDC_POWER_SAVE) {
            dx.Check(value.control, field);
        } else if (value.control == IDC_ANTENNA) {
            dx.CBIndex(value.control, field);
        } else {
            dx.Text(value.control, field);
            dx.MinMaxInt(value.control, field, value.low, value.high);
        }
    }
}

void CAdvanceDlg::OnCommand(int id, int notification)
{
    if (id == IDC_ANTENNA_DISABLE && notification == BN_CLICKED)
        OnAntennaDisable();
}

void CAdvanceDlg::OnAntennaDisable()
{
    // The new check state has to be fetched first: the member still holds the state from before
    // the click.
    UpdateData(true);
    enableItem(IDC_ANTENNA, m_antennaDisable != 1);
}

bool CAdvanceDlg::OnApply()
{
    UpdateData(true);
    const std::string section = CurrentSection();
    const profiles::StoreChange change;
    for (const Value& value : kValues)
        profiles::WriteProfileInt(section, value.profileValue, this->*value.field);
    return PropertyPage::OnApply();
}
