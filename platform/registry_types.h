#pragma once
// Value types, hives and outcomes of the registry store, with the numbers the registry uses.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class RegType : uint32_t {
    None = 0,
    Sz = 1,
    Binary = 3,
    Dword = 4,
};

enum class RootKey {
    CurrentUser,
    LocalMachine,
};

enum class RegResult {
    Ok,
    NotFound,
    MoreData,
    AccessDenied,
    Failed,
};

struct RegValue
{
    std::string name;
    RegType type = RegType::None;
    std::vector<uint8_t> data;
};

const char* RegTypeName(RegType type);
bool RegTypeFromName(const std::string& name, RegType* type);

// ASCII case folding, as the registry compares key and value names.
std::string FoldName(std::string_view name);

} // namespace platform
