/*
 * Builds the hive and runtime folder paths from the environment at each call: the program's own
 * variables first, then the XDG ones, then defaults under HOME or /tmp. RuntimeDir also passes its
 * path to EnsurePrivateDir, which climbs with DirName to create missing parents.
 */
#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string EnvOr(const char* name, std::string_view fallback)
{
    const char* value = std::getenv(name);
    // A variable set to the empty text counts as unset.
    return value && *value ? std::string(value) : std::string(fallback);
}

std::string HomeDir()
{
    return EnvOr("HOME", "/tmp");
}

} // namespace

std::string DirName(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "/run" gives "/" rather than an empty text; "/run/k9172" gives "/run".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string UserHivePath()
{
    if (const char* hive = std::getenv("K9172_USER_HIVE"); hive && *hive)
        return hive;
    return EnvOr("XDG_CONFIG_HOME", HomeDir() + "/.config") + "/k9172ui/user.hive";
}

std::string MachineHivePath()
{
    if (const char* hive = std::getenv("K9172_MACHINE_HIVE"); hive && *hive)
        return hive;
    return EnvOr("XDG_DATA_HOME", HomeDir() + "/.local/share") + "/k9172ui/machine.hive";
}

std::string RuntimeDirPath()
{
    if (const char* runtime = std::getenv("K9172_RUNTIME_DIR"); runtime && *runtime)
        return runtime;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return std::string(xdg) + "/k9172";
    // The user id keeps users apart in the shared /tmp: 1000 gives "/tmp/k9172-1000".
    return "/tmp/k9172-" + std::to_string(getuid());
}

std::string RuntimeDir()
{
    std::string dir = RuntimeDirPath();
    EnsurePrivateDir(dir);
    return dir;
}

bool EnsurePrivateDir(const std::string& dir)
{
    struct stat st
    {
    };
    if (stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) && st.st_uid == getuid();
    const std::string parent = DirName(dir);
    // An existing parent may have any owner, as /tmp does; only missing ones are made, outermost
    // first.
    if (parent != dir && stat(parent.c_str(), &st) != 0 && !EnsurePrivateDir(parent))
        return false;
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return true;
}

} // namespace platform
