/*
 * Opens the two hives on demand and gives access to their values through key handles. A RegKey
 * stores a hive pointer, a path and its access rights; each operation checks the rights and then
 * hands the path and value name to the hive. No lock guards the two global hives.
 */
#include "platform/registry.h"

#include "platform/paths.h"

#include <memory>

namespace platform {
namespace {

std::unique_ptr<Hive> g_user;
std::unique_ptr<Hive> g_machine;

} // namespace

Hive& GetHive(RootKey root)
{
    auto& slot = root == RootKey::CurrentUser ? g_user : g_machine;
    if (!slot)
        slot = std::make_unique<Hive>(root == RootKey::CurrentUser ? UserHivePath() : MachineHivePath());
    return *slot;
}

// Open RegKey objects point at these hives without owning them, so none may be used after this
// call.
void ResetHives()
{
    g_user.reset();
    g_machine.reset();
}

std::optional<RegKey> RegKey::Open(RootKey root, std::string_view path, KeyAccess access)
{
    Hive& hive = GetHive(root);
    if (!hive.keyExists(path))
        return std::nullopt;
    return RegKey(hive, std::string(path), access);
}

std::optional<RegKey> RegKey::Create(RootKey root, std::string_view path, KeyAccess access)
{
    Hive& hive = GetHive(root);
    if (hive.createKey(path) != RegResult::Ok)
        return std::nullopt;
    return RegKey(hive, std::string(path), access);
}

bool RegKey::allows(KeyAccess wanted) const
{
    // The access values are bits: All is 3, which contains both Query (1) and Set (2).
    return (static_cast<int>(m_access) & static_cast<int>(wanted)) != 0;
}

RegResult RegKey::query(std::string_view name, RegType* type, uint8_t* data, uint32_t* size) const
{
    if (!allows(KeyAccess::Query))
        return RegResult::AccessDenied;
    return m_hive->queryValue(m_path, name, type, data, size);
}

RegResult RegKey::set(std::string_view name, RegType type, const void* data, uint32_t size) const
{
    if (!allows(KeyAccess::Set))
        return RegResult::AccessDenied;
    return m_hive->setValue(m_path, name, type, data, size);
}

std::optional<std::vector<uint8_t>> RegKey::queryBuffer(std::string_view name) const
{
    constexpr uint32_t kBufferSize = 512;
    std::vector<uint8_t> buffer(kBufferSize, 0);
    uint32_t size = kBufferSize;
    if (query(name, nullptr, buffer.data(), &size) != RegResult::Ok)
        return std::nullopt;
    // The whole 512 bytes are returned whatever the value's length: after a value of 4 bytes, the
    // other 508 are the zero fill.
    return buffer;
}

RegResult RegKey::remove(std::string_view name) const
{
    if (!allows(KeyAccess::Set))
        return RegResult::AccessDenied;
    return m_hive->deleteValue(m_path, name);
}

} // namespace platform
