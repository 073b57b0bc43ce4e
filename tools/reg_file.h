#pragma once
// The registry editor's export format ("Windows Registry Editor Version 5.00"), written and read back byte
// for byte.

#include "platform/registry_types.h"

#include <optional>
#include <string>
#include <vector>

namespace tools {

constexpr const char* kRegFileHeader = "Windows Registry Editor Version 5.00";

struct RegFileKey
{
    std::string path; // with its hive name, as in the file
    bool remove = false;
    struct Entry
    {
        std::string name;
        bool remove = false;
        platform::RegValue value;
    };
    std::vector<Entry> entries;
};

std::string FormatRegValue(const platform::RegValue& value);
// The whole file; a file that is not an export answers nullopt with the line at fault in error.
std::optional<std::vector<RegFileKey>> ParseRegFile(const std::string& bytes, std::string* error);

} // namespace tools
