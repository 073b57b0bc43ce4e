// k9172sim: the simulated adapter daemon and the commands that steer it.

#include "driverside/control_channel.h"
#include "sim/daemon.h"
#include "sim/world.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

constexpr const char* kUsage =
    "usage: k9172sim run [--world FILE] [--unplugged] [--scan-ms N] [--chaos SEED]\n"
    "       k9172sim plug | unplug | status | log [--show-secrets] | stop\n"
    "       k9172sim set NAME VALUE\n"
    "       k9172sim fail NAME|CODE [COUNT]\n"
    "       k9172sim network add JSON | network remove BSSID\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 1;
}

// Options are read from left to right, and the last of a repeated one wins. An option that needs a
// value but ends the list matches no branch and leads to the usage text, as an unknown one does.
int Run(const std::vector<std::string>& args)
{
    std::string worldPath;
    bool plugged = true;
    std::optional<uint32_t> scanMs;
    std::optional<uint64_t> chaosSeed;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--world" && i + 1 < args.size())
            worldPath = args[++i];
        else if (args[i] == "--unplugged")
            plugged = false;
        else if (args[i] == "--scan-ms" && i + 1 < args.size())
            scanMs = static_cast<uint32_t>(std::strtoul(args[++i].c_str(), nullptr, 10));
        else if (args[i] == "--chaos" && i + 1 < args.size())
            chaosSeed = std::strtoull(args[++i].c_str(), nullptr, 10);
        else
            return Usage();
    }
    sim::World world;
    if (!worldPath.empty()) {
        std::string error;
        auto loaded = sim::LoadWorld(worldPath, &error);
        if (!loaded) {
            std::fprintf(stderr, "k9172sim: %s\n", error.c_str());
            return 1;
        }
        world = *loaded;
    }
    // Applied after the file is loaded, since loading replaces the whole world and would undo it.
    if (scanMs)
        world.scanMs = *scanMs;
    sim::SimDaemon daemon(world, plugged);
    if (chaosSeed)
        daemon.setChaos(*chaosSeed);
    std::string error;
    if (!daemon.start(&error)) {
        std::fprintf(stderr, "k9172sim: %s\n", error.c_str());
        return 1;
    }
    // Printed once start() has both sockets listening, so whoever started the daemon can wait for
    // this line. Without the flush a pipe would leave it in the buffer.
    std::printf("ready\n");
    std::fflush(stdout);
    daemon.run();
    return 0;
}

int SendControl(const json& request)
{
    const std::string path = sim::ControlSocketPath();
    return driverside::SendControl("k9172sim", path, request,
                                   "no simulator is running (nothing answers at " + path + ")");
}

} // namespace

// Each command is tested together with its exact argument count, so a missing or extra argument
// falls through to the usage text at the end, with exit code 1. Apart from run and help, a command
// becomes one JSON request to the running daemon.
int Main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    const std::string command = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "run")
        return Run(rest);
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "log" && rest.size() == 1 && rest[0] == "--show-secrets")
        return SendControl({{"cmd", "log"}, {"show_secrets", true}});
    if ((command == "plug" || command == "unplug" || command == "status" || command == "log" ||
         command == "stop") &&
        rest.empty())
        return SendControl({{"cmd", command}});
    if (command == "set" && rest.size() == 2)
        return SendControl({{"cmd", "set"}, {"name", rest[0]}, {"value", rest[1]}});
    if (command == "network" && rest.size() == 2 && rest[0] == "add")
        return SendControl({{"cmd", "network-add"}, {"network", rest[1]}});
    if (command == "fail" && (rest.size() == 1 || rest.size() == 2)) {
        // Text that is not a number becomes 0 here, which the daemon refuses because its count
        // must be 1 or more. Without a count, one exchange fails.
        const int count = rest.size() == 2 ? std::atoi(rest[1].c_str()) : 1;
        return SendControl({{"cmd", "fail"}, {"name", rest[0]}, {"count", count}});
    }
    if (command == "network" && rest.size() == 2 && rest[0] == "remove")
        return SendControl({{"cmd", "network-remove"}, {"bssid", rest[1]}});
    return Usage();
}

// A std::exception that escapes Main() is printed here and gives exit code 1, the same code as
// wrong usage.
int main(int argc, char** argv)
{
    try {
        return Main(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "k9172sim: %s\n", e.what());
    }
    return 1;
}
