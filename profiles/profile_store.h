#pragma once
// The per-user profile store: sections of integers and texts under
// HKEY_CURRENT_USER\software\<registry root>\<application name>.

#include <string>

namespace profiles {

// Set once at start-up: the company key and the program's name.
void SetRegistryRoot(const std::string& company, const std::string& applicationName);
const std::string& ApplicationName();
// The store's key path within the user hive.
std::string StoreKey();

// Reads fall back to their defaults whenever the value cannot be read; writes report success, which no caller
// has to check. A section is "Name" or "Name\Sub"; opening one creates its key.
int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue);
std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue = {});
// Whether the section holds the value (of any type).
bool HasProfileValue(const std::string& section, const std::string& entry);
bool WriteProfileInt(const std::string& section, const std::string& entry, int value);
// A null text deletes the value.
bool WriteProfileString(const std::string& section, const std::string& entry, const char* value);

// Groups the store writes made while it lives into one change (one commit instead of one per value).
class StoreChange final
{
public:
    StoreChange();
    ~StoreChange();
    StoreChange(const StoreChange&) = delete;
    StoreChange& operator=(const StoreChange&) = delete;

private:
    bool m_open;
};

// The section of one profile.
inline std::string ProfileSection(const std::string& name)
{
    return "Profile\\" + name;
}

// Removes a profile's section with every value in it (its WEP keys among them), in one change; the hive
// overwrites what it removes. A missing section reads as an uncommitted one with every default, as before the
// profile was made. Keys below the section are not touched. False when something could not be removed.
bool RemoveProfileSection(const std::string& name);
// Whether two profile names share one section, as names differing only in case do; opens both sections, as a
// read does.
bool SameProfileSection(const std::string& name, const std::string& other);

} // namespace profiles
