/*
 * Gives a test a new temporary folder, points the environment variables for the runtime folder and
 * hives into it and resets the hives on entry and exit.
 */
#include "tests/support/temp_runtime.h"

#include "platform/registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

TempRuntime::TempRuntime()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "k9172test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    m_root = pattern;
    setenv("K9172_RUNTIME_DIR", runtimeDir().c_str(), 1);
    setenv("K9172_USER_HIVE", userHive().c_str(), 1);
    setenv("K9172_MACHINE_HIVE", machineHive().c_str(), 1);
    platform::ResetHives();
}

TempRuntime::~TempRuntime()
{
    platform::ResetHives();
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // Creates missing parent folders first, since opening a stream does not.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

} // namespace testing_support
