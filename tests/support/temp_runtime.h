#pragma once
// A fresh folder for one test: runtime folder and both hives point into it while the object lives.

#include <string>

namespace testing_support {

class TempRuntime final
{
public:
    TempRuntime();
    ~TempRuntime();
    TempRuntime(const TempRuntime&) = delete;
    TempRuntime& operator=(const TempRuntime&) = delete;

    const std::string& root() const { return m_root; }
    std::string runtimeDir() const { return m_root + "/run"; }
    std::string userHive() const { return m_root + "/user/user.hive"; }
    std::string machineHive() const { return m_root + "/machine/machine.hive"; }

private:
    std::string m_root;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

} // namespace testing_support
