// k9172nm: the adapter's driver played over the machine's own Wi-Fi through NetworkManager.

#include "driverside/control_channel.h"
#include "nm/logging.h"
#include "nm/mapping/value_mapping.h"
#include "nm/nm_client.h"
#include "nm/nm_driver.h"
#include "platform/termination_signals.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: k9172nm run [--interface NAME] [--region CODE]\n"
                               "       k9172nm status\n"
                               "       k9172nm --help\n";

constexpr const char* kHelp =
    "k9172nm plays the K9172A adapter's driver over this machine's own Wi-Fi: the utility (k9172ui) then\n"
    "configures the Wi-Fi device that NetworkManager manages, through NetworkManager, as it would configure\n"
    "the K9172A adapter.\n"
    "\n"
    "  run       serves the adapter until SIGTERM or SIGINT. It needs NetworkManager on the system bus and "
    "a\n"
    "            Wi-Fi device it manages; while either is missing the utility shows \"No Device\", and the\n"
    "            adapter appears once both are there.\n"
    "            --interface NAME  the Wi-Fi device of that name (default: the first one NetworkManager\n"
    "                              manages)\n"
    "            --region CODE     the regulatory region the utility sees, 0-65535 (default 1, FCC/IC)\n"
    "  status    what the running k9172nm sees and keeps, as JSON: NetworkManager's state, the settings the\n"
    "            utility sent, the last apply and why it was refused, the last error.\n"
    "\n"
    "Only one driver serves the adapter at a time. To go back to the simulated adapter, stop k9172nm\n"
    "(systemctl --user stop k9172nm, or Ctrl-C) and start the simulator: k9172sim run.\n";

// Returns the exit status as well, so a caller can leave with it; --help prints the same lines to
// standard output and returns 0.
int Usage()
{
    std::fputs(kUsage, stderr);
    return 1;
}

std::string UserName()
{
    // getpwuid gives null for a user id without an entry, as can happen in a container; the number
    // as text then stands in, so there is still a name to pass on.
    if (const passwd* entry = getpwuid(getuid()))
        return entry->pw_name;
    return std::to_string(getuid());
}

// Options are checked before the bus is touched, so a mistyped command fails at once. Returns 1
// when it cannot start, otherwise the event loop's exit code.
int Run(int argc, char** argv, const std::vector<std::string>& args)
{
    QString interfaceName;
    uint16_t region = nm::kDefaultRegion;
    for (size_t i = 0; i < args.size(); ++i) {
        // ++i takes the value along with its option: with --interface wlan0 --region 7 the loop
        // looks at items 0 and 2. An option given twice keeps its last value, and one without a
        // value ends in the usage text.
        if (args[i] == "--interface" && i + 1 < args.size() && !args[i + 1].empty()) {
            interfaceName = QString::fromStdString(args[++i]);
        } else if (args[i] == "--region" && i + 1 < args.size()) {
            const auto code = nm::ParseRegion(args[++i]);
            if (!code) {
                qCCritical(nm::lcK9172nm, "the region is a number from 0 to 65535");
                return 1;
            }
            region = *code;
        } else {
            return Usage();
        }
    }
    // Made before the bus, the client and the driver: locals are destroyed in reverse order, so
    // the application outlives them.
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        qCCritical(nm::lcK9172nm, "the system bus is not there, so neither is NetworkManager");
        return 1;
    }
    nm::NmClient client(bus, interfaceName);
    nm::NmDriver driver(client, region, UserName());
    std::string error;
    if (!driver.start(&error)) {
        qCCritical(nm::lcK9172nm, "%s", error.c_str());
        return 1;
    }
    // Served from here on: an adapter plugged in or a NetworkManager started later is followed as it comes.
    std::printf("ready\n");
    // Standard output to a pipe is buffered in blocks; without the flush a program waiting for
    // this line would not see it yet.
    std::fflush(stdout);
    // Connected before client.start(), so that the first report cannot be missed. The lambda may
    // hold interfaceName by reference because exec() runs inside this function.
    QObject::connect(&client, &nm::NmClient::firstLook, &app, [&](bool networkManager, bool device) {
        if (!networkManager)
            qCInfo(nm::lcK9172nm, "NetworkManager is not running: no adapter until it is");
        else if (device)
            return;
        else if (interfaceName.isEmpty())
            qCInfo(nm::lcK9172nm, "NetworkManager manages no Wi-Fi device: no adapter until it does");
        else
            qCInfo(nm::lcK9172nm, "NetworkManager has no Wi-Fi device named %s: no adapter until it has",
                   qUtf8Printable(interfaceName));
    });
    // A termination signal reaches the event loop as a readable descriptor, so quitting happens in
    // ordinary code and exec() returns, letting the destructors run.
    platform::TerminationSignals termination;
    QSocketNotifier ending(termination.fd(), QSocketNotifier::Read);
    QObject::connect(&ending, &QSocketNotifier::activated, &app, [&] {
        termination.take();
        app.quit();
    });
    client.start();
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    const std::string command = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Words after --help are ignored, while status takes none and falls through to the usage text
    // if there are some.
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        std::fputs("\n", stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (command == "run")
        return Run(argc, argv, rest);
    if (command == "status" && rest.empty()) {
        const std::string path = nm::ControlSocketPath();
        // No Qt application is made here: the request goes to the running process's control
        // socket, and the result of SendControl becomes the exit status.
        return driverside::SendControl("k9172nm", path, {{"cmd", "status"}},
                                       "not running (nothing answers at " + path + ")");
    }
    return Usage();
}
