// A .reg file given to `k9172reg import`: any bytes are read as an export or refused with the line at
// fault, and every value read back from one is written out again as the same value.

#include "fuzz/fuzz_block.h"
#include "tools/reg_file.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const auto keys = tools::ParseRegFile(std::string(reinterpret_cast<const char*>(data), size), &error);
    fuzz::Require(keys.has_value() == error.empty());
    if (!keys)
        return 0;
    for (const auto& key : *keys) {
        for (const auto& entry : key.entries) {
            if (entry.remove)
                continue;
            const std::string file = std::string(tools::kRegFileHeader) + "\r\n\r\n[HKCU\\k]\r\n" +
                                     tools::FormatRegValue(entry.value) + "\r\n";
            std::string again;
            const auto reread = tools::ParseRegFile(file, &again);
            fuzz::Require(reread && reread->size() == 1 && reread->front().entries.size() == 1);
            const auto& value = reread->front().entries.front().value;
            fuzz::Require(value.name == entry.value.name && value.type == entry.value.type &&
                          value.data == entry.value.data);
        }
    }
    return 0;
}
