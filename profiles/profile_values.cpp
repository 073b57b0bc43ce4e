/*
 * Drives the reading, seeding and renaming of profile values from one constant table, so that a
 * name has the same type and defaults in all of them. Readers find the row by name and pass its
 * default to the profile store, and list choices are also checked against the number of items.
 * Renaming copies to the new section before it removes the old one, inside a single StoreChange.
 * Nothing is cached here: the values live in the store.
 */
#include "profiles/profile_values.h"

#include "driver/driver_commands.h"
#include "profiles/profile_store.h"

#include <strings.h>

#include <cstdlib>

namespace profiles {
namespace {

constexpr ValueType I = ValueType::Integer;
constexpr ValueType T = ValueType::Text;

// Names, types and defaults are those that stored profiles and other programs rely on.
constexpr ProfileValue kValues[] = {
    {"valid", I, 0, "", NewDefault::None, 0, "", false, {}},
    {"SSID", T, 0, "ANY", NewDefault::Fixed, 0, "ANY", true, {}},
    {"NetworkType", I, 0, "", NewDefault::Fixed, 1, "", true, {}},
    {"ChanSel", I, 1, "", NewDefault::RecordChannel, 0, "", true, {}},
    {"ConRate", I, 15, "", NewDefault::Fixed, 0, "", true, 0},
    {"BSSID", T, 0, "", NewDefault::SurveyBssid, 0, "", false, {}},
    {"AreaSel", I, 0, "", NewDefault::None, 0, "", true, {}},
    {"AntennaDisable", I, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"Antenna", I, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"Atim", I, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"Beacon", I, 0, "", NewDefault::Fixed, 100, "", true, {}},
    {"DataRetry", I, 0, "", NewDefault::Fixed, 8, "", true, {}},
    {"FragThreshold", I, 0, "", NewDefault::Fixed, 2346, "", true, {}},
    {"RTSRetry", I, 0, "", NewDefault::Fixed, 4, "", true, {}},
    {"RTSThreshold", I, 0, "", NewDefault::Fixed, 2346, "", true, {}},
    {"EnPowerSave", I, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"SecurityEnable", I, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"AuthAlgorithm", I, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"EncryMode", I, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"WepKeyID", I, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"KeyFormat", I, 0, "", NewDefault::Fixed, 1, "", true, {}},
    {"Key1", T, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"Key2", T, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"Key3", T, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"Key4", T, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"Wep2Key", T, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"Key1Bit", I, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"Key2Bit", I, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"Key3Bit", I, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"Key4Bit", I, 0, "", NewDefault::Fixed, 0, "", true, {}},
    {"EnPsmode", I, 0, "", NewDefault::None, 0, "", true, {}},
    {"PsMode", I, 0, "", NewDefault::None, 0, "", true, {}},
    {"PsLevel", I, 0, "", NewDefault::None, 0, "", true, {}},
    {"PowerLevel", I, 0, "", NewDefault::None, 0, "", true, {}},
    {"WpaMode", I, 0, "", NewDefault::None, 0, "", true, {}, true},
    {"WpaPassphrase", T, 0, "", NewDefault::None, 0, "", true, {}, true},
};

// The values that pick one item of a list, with the number of its items.
struct ListValue
{
    const char* name;
    // Valid values run from 0 to choices - 1.
    int choices;
};

// A name without a row here has a choice count of 0, so ReadProfileChoice answers with its
// new-profile default whatever is stored.
constexpr ListValue kListValues[] = {
    {"NetworkType", 2},
    {"ConRate", 5},
    {"Antenna", 2},
    {"AuthAlgorithm", 2},
    {"WepKeyID", 4},
    {"KeyFormat", 2},
    {"WpaMode", driver::kWpaModeChoices},
};

// The WEP2 key's number as the default key: meaningful only while the profile uses the WEP2 key.
constexpr int kWep2KeyId = 4;

} // namespace

// The span refers to a constant table that lives as long as the program, so it may be kept.
std::span<const ProfileValue> ProfileValues()
{
    return kValues;
}

const ProfileValue& ProfileValueRow(const std::string& name)
{
    for (const ProfileValue& row : kValues) {
        if (strcasecmp(row.name, name.c_str()) == 0)
            return row;
    }
    // Every caller names a value of the table; reaching this is a fault of the program.
    std::abort();
}

int ReadProfileInt(const std::string& section, const char* name)
{
    // The read default can differ from the new-profile one: a missing "Beacon" reads as 0 here,
    // although a new profile is seeded with 100.
    return GetProfileInt(section, name, ProfileValueRow(name).readInt);
}

int ProfileChoiceCount(const std::string& section, const char* name)
{
    for (const ListValue& list : kListValues) {
        if (strcasecmp(list.name, name) != 0)
            continue;
        // A nonzero "EncryMode" makes index 4 valid besides 0 to 3, so the count rises from 4 to
        // 5.
        if (strcasecmp(name, "WepKeyID") == 0 && ReadProfileInt(section, "EncryMode") != 0)
            return kWep2KeyId + 1;
        return list.choices;
    }
    return 0;
}

int ReadProfileChoice(const std::string& section, const char* name, int missing)
{
    const int value = GetProfileInt(section, name, missing);
    // The range check covers `missing` too, not only stored numbers. A stored "ConRate" of 7 fails
    // against 5 choices and reads as 0, and a "KeyFormat" of 2 fails against 2 choices and reads
    // as 1.
    return value >= 0 && value < ProfileChoiceCount(section, name) ? value : ProfileValueRow(name).newInt;
}

int ReadProfileChoice(const std::string& section, const char* name)
{
    // A missing "ConRate" therefore reads as 0 here, but as 15 through ReadProfileInt.
    return ReadProfileChoice(section, name, ProfileValueRow(name).newInt);
}

std::string ReadProfileText(const std::string& section, const char* name)
{
    return GetProfileString(section, name, ProfileValueRow(name).readText);
}

void RenameProfileSection(const std::string& from, const std::string& to)
{
    const std::string oldSection = ProfileSection(from);
    const std::string newSection = ProfileSection(to);
    // Opened before the first write so that the copies, the removal of the old section and the
    // commit mark share one commit.
    const StoreChange change;
    for (const ProfileValue& value : kValues) {
        // Leaves out "valid" and "BSSID", which are not renamed, and a WPA value the old section
        // lacks, which would otherwise be written with its default.
        if (!value.renamed || (value.addition && !HasProfileValue(oldSection, value.name)))
            continue;
        // "ConRate" is the row with a rename default: when missing it is written as 0, not as the
        // 15 a plain read would give. Other integers fall back to readInt.
        if (value.type == ValueType::Integer) {
            WriteProfileInt(newSection, value.name,
                            GetProfileInt(oldSection, value.name, value.renameInt.value_or(value.readInt)));
        } else {
            WriteProfileString(newSection, value.name,
                               GetProfileString(oldSection, value.name, value.readText).c_str());
        }
    }
    // The old name's keys would otherwise stay on disk with nothing to reach them.
    if (!SameProfileSection(from, to))
        RemoveProfileSection(from);
    // Written outright, because the copy loop leaves "valid" out; without it the new section would
    // not be marked as committed.
    WriteProfileInt(newSection, "valid", 1);
}

void WriteWpaValues(const std::string& section, int wpaMode, const std::string& passphrase)
{
    // Mode and passphrase go into one commit, so that neither is stored without the other.
    const StoreChange change;
    // Mode 0 deletes the value instead of storing 0, so that HasProfileValue finds nothing and a
    // later rename carries nothing over.
    if (wpaMode != 0)
        WriteProfileInt(section, "WpaMode", wpaMode);
    else
        WriteProfileString(section, "WpaMode", nullptr);
    // An empty passphrase becomes a null text, which WriteProfileString takes as a request to
    // delete the entry.
    WriteProfileString(section, "WpaPassphrase", passphrase.empty() ? nullptr : passphrase.c_str());
}

// Opens no StoreChange of its own: a caller that wants one commit for the whole list has to hold
// one. Each name must be in the table, since ProfileValueRow aborts on an unknown one.
void SeedProfileValues(const std::string& section, std::span<const char* const> names,
                       const SeedSources* sources)
{
    for (const char* name : names) {
        const ProfileValue& row = ProfileValueRow(name);
        if (row.addition)
            continue;
        switch (row.newDefault) {
        case NewDefault::Fixed:
            if (row.type == ValueType::Integer)
                WriteProfileInt(section, row.name, row.newInt);
            else
                WriteProfileString(section, row.name, row.newText);
            break;
        case NewDefault::RecordChannel:
            // Without sources the entry is left as it stands, rather than overwritten with a
            // made-up channel 0.
            if (sources)
                WriteProfileInt(section, row.name, sources->recordChannel);
            break;
        case NewDefault::SurveyBssid:
            // An empty surveyBssid is still written, as an empty text: c_str() is never null, so
            // this does not delete the entry.
            if (sources)
                WriteProfileString(section, row.name, sources->surveyBssid.c_str());
            break;
        // "valid" is among these rows, so seeding alone never commits a profile.
        case NewDefault::None:
            break;
        }
    }
}

} // namespace profiles
