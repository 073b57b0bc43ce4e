#pragma once
// The two process-wide hives and open key handles on them, as the system's code uses the registry.

#include "platform/hive.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The hive behind a root key, opened from its path on first use and kept for the life of the process.
Hive& GetHive(RootKey root);
// Forgets the open hives so that the next use follows K9172_USER_HIVE and K9172_MACHINE_HIVE again.
void ResetHives();

enum class KeyAccess {
    Query = 1,
    Set = 2,
    All = 3,
};

// An open key: the hive and the key's path, with the access it was opened for.
class RegKey final
{
public:
    static std::optional<RegKey> Open(RootKey root, std::string_view path, KeyAccess access);
    static std::optional<RegKey> Create(RootKey root, std::string_view path, KeyAccess access);

    RegResult query(std::string_view name, RegType* type, uint8_t* data, uint32_t* size) const;
    RegResult set(std::string_view name, RegType type, const void* data, uint32_t size) const;
    RegResult remove(std::string_view name) const;
    // A value read into a zero-filled buffer of 512 bytes, the size the system's readers use; nothing when
    // it cannot be read or does not fit.
    std::optional<std::vector<uint8_t>> queryBuffer(std::string_view name) const;
    Hive& hive() const { return *m_hive; }
    const std::string& path() const { return m_path; }

private:
    RegKey(Hive& hive, std::string path, KeyAccess access)
        : m_hive(&hive), m_path(std::move(path)), m_access(access)
    {
    }
    bool allows(KeyAccess wanted) const;

    Hive* m_hive;
    std::string m_path;
    KeyAccess m_access;
};

} // namespace platform
