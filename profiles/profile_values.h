#pragma once
// The one table of the values a profile section holds: name, type, the default a reader gets, and the
// default the profile sheet's pages write into a profile that is not committed yet.

#include <optional>
#include <span>
#include <string>

namespace profiles {

enum class ValueType {
    Integer,
    Text,
};

// Where the default written for a new profile comes from.
enum class NewDefault {
    None,          // no page writes it
    Fixed,         // the newInt / newText of the row
    RecordChannel, // the adapter settings record's channel at that moment
    SurveyBssid,   // the survey selection's BSSID text (empty when there is none)
};

struct ProfileValue
{
    const char* name;
    ValueType type;
    int readInt;
    const char* readText;
    NewDefault newDefault;
    int newInt;
    const char* newText;
    // Carried to the new name by Rename (every value but the commit mark and the fixed access point).
    bool renamed;
    // The default Rename reads it with, where it differs from the read default.
    std::optional<int> renameInt;
    // An addition beyond the profile's first values (WPA): a missing value means the profile as it was, so
    // Rename carries it only where it is there, and no seed writes it.
    bool addition = false;
};

// Every value of a profile section, in the store's order.
std::span<const ProfileValue> ProfileValues();
// The row of a value name (compared without regard to case, as the store compares names).
const ProfileValue& ProfileValueRow(const std::string& name);

// Reads a value of a profile section with its read default.
int ReadProfileInt(const std::string& section, const char* name);
// How many items the list of a value that picks one offers: the network type (Ad-Hoc, Infrastructure), the
// rate index ("Auto Rate" .. "11 M"), the antenna (two), the authentication (Open System, Share Key), the
// default key (Key1 .. Key4, and the WEP2 key (4) while the section's "EncryMode" is nonzero) and the key
// format (ASCII, hexadecimal). 0 for a value that picks no item of a list.
int ProfileChoiceCount(const std::string& section, const char* name);
// Reads a value that picks one item of a list: a missing value reads as `missing`, and one that names no
// item of the list as its new-profile default, so that no reader ever shows, stores or sends a choice that
// does not exist.
int ReadProfileChoice(const std::string& section, const char* name, int missing);
// The same, a missing value also reading as its new-profile default.
int ReadProfileChoice(const std::string& section, const char* name);
std::string ReadProfileText(const std::string& section, const char* name);
// A profile's WPA values: "WpaMode" (a WpaMode number, written only for a WPA mode; missing, 0 or a number
// that names no mode is no WPA) and "WpaPassphrase" (the passphrase or 64-digit key as typed, a secret like
// the WEP keys). WPA applies only where "SecurityEnable" is on; it never touches "EncryMode".
void WriteWpaValues(const std::string& section, int wpaMode, const std::string& passphrase);
// Gives a profile its new name: every value Rename carries is copied to the new name's section, which is
// committed, and the old section is removed (unless the two names share one section). One change.
void RenameProfileSection(const std::string& from, const std::string& to);
// What the new-profile defaults that are not fixed come from.
struct SeedSources
{
    int recordChannel = 0;
    std::string surveyBssid;
};
// Writes the new-profile default of each named value, in the order given; values whose default is not fixed
// are written only when their sources are given.
void SeedProfileValues(const std::string& section, std::span<const char* const> names,
                       const SeedSources* sources = nullptr);

} // namespace profiles
