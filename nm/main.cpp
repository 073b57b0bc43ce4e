// k9172nm: the adapter's driver played over the machine's own Wi-Fi through NetworkManager.

#include "driverside/control_channel.h"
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

int Usage()
{
    std::fputs(kUsage, stderr);
    return 1;
}

std::string UserName()
{
    if (const passwd* entry = getpwuid(getuid()))
        return entry->pw_name;
    return std::to_string(getuid());
}

int Run(int argc, char** argv, const std::vector<std::string>& args)
{
    QString interfaceName;
    uint16_t region = nm::kDefaultRegion;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--interface" && i + 1 < args.size() && !args[i + 1].empty()) {
            interfaceName = QString::fromStdString(args[++i]);
        } else if (args[i] == "--region" && i + 1 < args.size()) {
            const auto code = nm::ParseRegion(args[++i]);
            if (!code) {
                std::fprintf(stderr, "k9172nm: the region is a number from 0 to 65535\n");
                return 1;
            }
            region = *code;
        } else {
            return Usage();
        }
    }
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "k9172nm: the system bus is not there, so neither is NetworkManager\n");
        return 1;
    }
    nm::NmClient client(bus, interfaceName);
    nm::NmDriver driver(client, region, UserName());
    std::string error;
    if (!driver.start(&error)) {
        std::fprintf(stderr, "k9172nm: %s\n", error.c_str());
        return 1;
    }
    int exitCode = 0;
    QObject::connect(&client, &nm::NmClient::firstLook, &app, [&](bool networkManager, bool device) {
        if (!networkManager) {
            std::fprintf(stderr, "k9172nm: NetworkManager is not running\n");
            exitCode = 1;
            app.quit();
        } else if (!device) {
            if (interfaceName.isEmpty())
                std::fprintf(stderr, "k9172nm: NetworkManager manages no Wi-Fi device\n");
            else
                std::fprintf(stderr, "k9172nm: NetworkManager has no Wi-Fi device named %s\n",
                             interfaceName.toUtf8().constData());
            exitCode = 1;
            app.quit();
        } else {
            std::printf("ready\n");
            std::fflush(stdout);
        }
    });
    platform::TerminationSignals termination;
    QSocketNotifier ending(termination.fd(), QSocketNotifier::Read);
    QObject::connect(&ending, &QSocketNotifier::activated, &app, [&] {
        termination.take();
        app.quit();
    });
    client.start();
    app.exec();
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    const std::string command = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "run")
        return Run(argc, argv, rest);
    if (command == "status" && rest.empty()) {
        const std::string path = nm::ControlSocketPath();
        return driverside::SendControl("k9172nm", path, {{"cmd", "status"}},
                                       "k9172nm is not running (nothing answers at " + path + ")");
    }
    return Usage();
}
