/*
 * Keeps sections of integers and texts in the user's registry hive, under a key built from two
 * process-wide names. Reads and writes of single values resolve their section through SectionKey,
 * which creates a missing key, so SetRegistryRoot has to run before the first access or the values
 * land under the default root. Values go straight to the hive, and a StoreChange held around
 * several writes ends them with one commit.
 */
#include "profiles/profile_store.h"

#include "platform/byte_order.h"
#include "platform/registry.h"

#include <algorithm>
#include <cstring>

namespace profiles {
namespace {

using platform::GetHive;
using platform::Hive;
using platform::RegResult;
using platform::RegType;
using platform::RootKey;

std::string g_company = "Orvex Wireless";
std::string g_application = "k9172ui";

// Opens the section's key, creating it (and the application key) when missing.
std::string SectionKey(const std::string& section)
{
    std::string key = StoreKey() + "\\" + section;
    Hive& hive = GetHive(RootKey::CurrentUser);
    // Looked up first so that a read of an existing section takes no write lock.
    if (!hive.keyExists(key))
        hive.createKey(key);
    return key;
}

} // namespace

void SetRegistryRoot(const std::string& company, const std::string& applicationName)
{
    g_company = company;
    g_application = applicationName;
}

const std::string& ApplicationName()
{
    return g_application;
}

std::string StoreKey()
{
    return "software\\" + g_company + "\\" + g_application;
}

// Keeps what begin() returned, so that the destructor ends only a change this object opened.
// RenameProfileSection relies on this: RemoveProfileSection makes a second StoreChange while the
// first is still alive.
StoreChange::StoreChange() : m_open(GetHive(RootKey::CurrentUser).begin()) {}

StoreChange::~StoreChange()
{
    Hive& hive = GetHive(RootKey::CurrentUser);
    // A destructor has no result to return, so a failed commit leads only to the rollback, after
    // the writes inside have already returned their own results.
    if (m_open && !hive.commit())
        hive.rollback();
}

int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue)
{
    const auto value = GetHive(RootKey::CurrentUser).readValue(SectionKey(section), entry);
    // The size is checked as well as the type, because GetU32 reads four bytes.
    if (!value || value->type != RegType::Dword || value->data.size() != 4)
        return defaultValue;
    // Undoes the cast in WriteProfileInt: -1 is stored as 0xffffffff and comes back as -1.
    return static_cast<int>(platform::GetU32(value->data.data()));
}

std::string GetProfileString(const std::string& section, const std::string& entry,
                             const std::string& defaultValue)
{
    const auto value = GetHive(RootKey::CurrentUser).readValue(SectionKey(section), entry);
    if (!value || value->type != RegType::Sz)
        return defaultValue;
    // Cuts at the first zero byte, since the stored data includes the terminator; data without a
    // zero is taken whole.
    return std::string(value->data.begin(), std::find(value->data.begin(), value->data.end(), 0));
}

bool HasProfileValue(const std::string& section, const std::string& entry)
{
    return GetHive(RootKey::CurrentUser).readValue(SectionKey(section), entry).has_value();
}

bool WriteProfileInt(const std::string& section, const std::string& entry, int value)
{
    uint8_t bytes[4];
    platform::PutU32(bytes, static_cast<uint32_t>(value));
    return GetHive(RootKey::CurrentUser).setValue(SectionKey(section), entry, RegType::Dword, bytes, 4) ==
           RegResult::Ok;
}

bool WriteProfileString(const std::string& section, const std::string& entry, const char* value)
{
    Hive& hive = GetHive(RootKey::CurrentUser);
    const std::string key = SectionKey(section);
    if (!value)
        return hive.deleteValue(key, entry) == RegResult::Ok;
    // The terminator is stored too, so "ANY" takes four bytes.
    return hive.setValue(key, entry, RegType::Sz, value, static_cast<uint32_t>(std::strlen(value) + 1)) ==
           RegResult::Ok;
}

bool RemoveProfileSection(const std::string& name)
{
    Hive& hive = GetHive(RootKey::CurrentUser);
    // Built without SectionKey, which would create the very key that is to be removed.
    const std::string key = StoreKey() + "\\" + ProfileSection(name);
    const auto stored = hive.storedKeyPath(key);
    if (!stored)
        return true;
    const StoreChange change;
    if (hive.subkeys(key).empty())
        return hive.deleteTree(key) == RegResult::Ok;
    // A key below the section is another section (a name with a backslash in it): it stays, and so does
    // the key that holds it, emptied.
    bool removed = true;
    // The delete stands left of the && so that the remaining values are still tried after one has
    // failed.
    for (const platform::RegValue& value : hive.values(key))
        removed = hive.deleteValue(key, value.name) == RegResult::Ok && removed;
    return removed;
}

bool SameProfileSection(const std::string& name, const std::string& other)
{
    Hive& hive = GetHive(RootKey::CurrentUser);
    // SectionKey creates a missing section before the lookup; two lookups that found nothing would
    // otherwise compare equal.
    return hive.storedKeyPath(SectionKey(ProfileSection(name))) ==
           hive.storedKeyPath(SectionKey(ProfileSection(other)));
}

} // namespace profiles
