// k9172ui: the configuration utility for K9172A wireless adapters.

#include "app/k9172ui_app.h"
#include "platform/core_dumps.h"
#include "res/version.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    // Comes before the option scan, so it also covers the runs that end with the help or version
    // text.
    platform::DisableCoreDumps();
    // The options are handled before the application object exists, so asking for help or the
    // version takes no instance lock and needs no display. The first match wins: "--version
    // --help" prints the version.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "usage: k9172ui [s | r]\n"
                "  Lives in the notification area and configures the K9172A wireless adapter.\n"
                "  A command line ending in s starts with the window shown; one ending in r closes\n"
                "  the running instance. A second start shows the running instance's window.\n"
                "\n"
                "  The adapter is reached through its driver, on the socket K9172Wlan in the runtime\n"
                "  folder ($K9172_RUNTIME_DIR, else $XDG_RUNTIME_DIR/k9172). Without a driver the window\n"
                "  shows \"No Device\". A driver is one of:\n"
                "    k9172sim  the simulated adapter (package k9172ui-simulator):\n"
                "              /usr/lib/k9172ui/k9172sim run --world /usr/share/k9172ui/worlds/demo.json\n"
                "              (in the source tree, scripts/run starts it with the utility)\n"
                "    k9172nm   this machine's own Wi-Fi adapter through NetworkManager:\n"
                "              systemctl --user start k9172nm (or k9172nm run; see k9172nm --help)\n");
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("k9172ui %s\n", res::UtilityVersionNumber().c_str());
            return 0;
        }
    }
    // The object keeps a reference to argc and the argv pointer itself, so both must outlive it;
    // as parameters of main they do.
    CK9172uiApp app(argc, argv);
    // The result is false in every case and says nothing; exitCode() tells a failed start (1) from
    // a normal end (0).
    app.InitInstance();
    return app.exitCode();
}
