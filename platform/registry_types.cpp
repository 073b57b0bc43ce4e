/*
 * Translates registry value types to and from their names and folds names to lower case for
 * comparison.
 */
#include "platform/registry_types.h"

namespace platform {

const char* RegTypeName(RegType type)
{
    switch (type) {
    case RegType::Sz:
        return "REG_SZ";
    case RegType::Binary:
        return "REG_BINARY";
    case RegType::Dword:
        return "REG_DWORD";
    case RegType::None:
        break;
    }
    return "REG_NONE";
}

// Names match in either case. On false *type is left untouched, and "REG_NONE" is not accepted.
bool RegTypeFromName(const std::string& name, RegType* type)
{
    const std::string folded = FoldName(name);
    if (folded == "reg_sz")
        *type = RegType::Sz;
    else if (folded == "reg_binary")
        *type = RegType::Binary;
    else if (folded == "reg_dword")
        *type = RegType::Dword;
    else
        return false;
    return true;
}

std::string FoldName(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded) {
        // Only A to Z change, whatever the locale; bytes of non-ASCII characters stay as they are.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

} // namespace platform
