// A hive file of arbitrary bytes, opened as the utility and k9172reg open theirs: read, written, and, when it
// is no hive, set aside whole and replaced, never lost.

#include "fuzz/fuzz_block.h"
#include "platform/hive.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Made once per process, on the first input, and shared by all later ones. mkdtemp writes the
// chosen name over the X's in the string, which is why the pattern is also the result.
const fs::path& Folder()
{
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "k9172-fuzz-hive-XXXXXX").string();
        fuzz::Require(mkdtemp(pattern.data()) != nullptr);
        return fs::path(pattern);
    }();
    return folder;
}

std::string Contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads whatever the hive holds, where only a crash counts, then writes a value and checks that it
// survives.
void Exercise(platform::Hive& hive)
{
    for (const std::string& key : hive.subkeys("")) {
        hive.values(key);
        for (const std::string& sub : hive.subkeys(key))
            hive.storedKeyPath(key + "\\" + sub);
    }
    // Four bytes only, so that a longer value meets a buffer it does not fit.
    uint8_t small[4];
    uint32_t size = sizeof small;
    platform::RegType type = platform::RegType::None;
    hive.queryValue("Software", "Value", &type, small, &size);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    // A refused write ends the exercise without failing; the requirements below hold only once
    // both writes have reported Ok.
    if (hive.createKey("Software\\Fuzz") != platform::RegResult::Ok)
        return;
    if (hive.setValue("Software\\Fuzz", "Key1", platform::RegType::Binary, bytes, sizeof bytes) !=
        platform::RegResult::Ok)
        return;
    // Written as "Software\\Fuzz" and "Key1" but read in lower case: names must match without
    // regard to case.
    const auto value = hive.readValue("software\\fuzz", "key1");
    fuzz::Require(value && value->data.size() == sizeof bytes && value->type == platform::RegType::Binary);
    // The deletion is undone by the rollback, so the value must still be there afterwards, as it
    // must when no transaction could be started.
    if (hive.begin()) {
        hive.deleteTree("Software");
        hive.rollback();
    }
    fuzz::Require(hive.readValue("Software\\Fuzz", "Key1").has_value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path& folder = Folder();
    // Emptied first, so that any set-aside copy found at the end comes from this input.
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove(entry.path());
    const fs::path path = folder / "user.hive";
    const std::string original(reinterpret_cast<const char*>(data), size);
    {
        // The inner scope closes the stream, so all bytes are in the file before the hive opens
        // it.
        std::ofstream out(path, std::ios::binary);
        out << original;
    }
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    {
        // Scoped so that the hive is closed before the folder is examined.
        platform::Hive hive(path.string());
        hive.setBusyTimeout(0);
        Exercise(hive);
    }
    platform::TakeHiveNotices();
    // A file that was no hive is kept as it was, byte for byte, beside the new one.
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The rfind from position 0 is a prefix test. The -wal and -shm companions are skipped, as
        // they are not copies of the input.
        if (name.rfind("user.hive.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            fuzz::Require(Contents(entry.path()) == original);
    }
    return 0;
}
