#include "app/k9172ui_app.h"

#include "app/command_line.h"
#include "framework/fd_watch.h"
#include "gui/main_sheet.h"
#include "platform/device_channel.h"
#include "platform/os_version.h"
#include "platform/os_version_code.h"
#include "platform/single_instance.h"
#include "platform/termination_signals.h"
#include "profiles/profile_store.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

constexpr const char* kCaption = "Orvex K9172A Windows Configuration Utility";
constexpr const char* kNoDriver =
    "no adapter driver is running, so the window shows \"No Device\"; a driver is the simulated adapter "
    "(/usr/lib/k9172ui/k9172sim run --world /usr/share/k9172ui/worlds/demo.json, or scripts/run in the "
    "source tree) or k9172nm for this machine's own Wi-Fi through NetworkManager (systemctl --user start "
    "k9172nm); see k9172ui --help";

bool EnvironmentSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// A platform chosen by the user (QT_QPA_PLATFORM or -platform; tests choose offscreen) may need no display.
bool DisplayOrPlatformGiven(int argc, char** argv)
{
    if (EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY") || EnvironmentSet("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    }
    return false;
}

// While QApplication is being constructed, the only fatal message is Qt's failure to open the display, which
// would abort with a core dump. Instead the user gets one line and exit code 1; the warnings that precede
// that failure are held back, and handed on only when the construction succeeds.
class DisplayGuard final
{
public:
    explicit DisplayGuard(const std::string& applicationName)
    {
        s_applicationName = applicationName;
        qInstallMessageHandler(&DisplayGuard::Handle);
    }
    ~DisplayGuard()
    {
        qInstallMessageHandler(nullptr);
        for (const auto& held : s_held) {
            const QMessageLogContext context(held.file.c_str(), held.line, nullptr, held.category.c_str());
            qt_message_output(held.type, context, held.message);
        }
        s_held.clear();
    }
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

private:
    struct Held
    {
        QtMsgType type;
        std::string file;
        int line;
        std::string category;
        QString message;
    };

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtFatalMsg) {
            std::fprintf(stderr, "%s: needs a desktop session (the display refused the connection)\n",
                         s_applicationName.c_str());
            std::fflush(stderr);
            _exit(1);
        }
        s_held.push_back({type, context.file ? context.file : "", context.line,
                          context.category ? context.category : "", message});
    }

    static inline std::string s_applicationName;
    static inline std::vector<Held> s_held;
};

} // namespace

std::string ApplicationNameFromPath(const std::string& programPath)
{
    const auto slash = programPath.find_last_of('/');
    std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name.empty() ? std::string("k9172ui") : name;
}

CK9172uiApp::CK9172uiApp(int& argc, char** argv)
    : m_argc(argc), m_argv(argv),
      m_commandLine(app::JoinCommandLine(std::vector<std::string>(argv, argv + argc))),
      m_applicationName(ApplicationNameFromPath(argc > 0 ? argv[0] : ""))
{
}

bool CK9172uiApp::InitInstance()
{
    // No socket layer needs starting here: the echo engine opens its own socket when a test runs.
    profiles::SetRegistryRoot("Orvex Wireless", m_applicationName);
    const char signal = app::CommandLineSignal(m_commandLine);

    std::string lockError;
    auto lock = platform::InstanceLock::Acquire(m_applicationName, &lockError);
    if (!lock && !lockError.empty()) {
        std::fprintf(stderr, "%s: %s (set K9172_RUNTIME_DIR to a folder of yours)\n",
                     m_applicationName.c_str(), lockError.c_str());
        m_exitCode = 1;
        return false;
    }
    if (!lock) {
        const auto request =
            signal == 'r' ? platform::InstanceRequest::Close : platform::InstanceRequest::Show;
        if (platform::SendToInstance(m_applicationName, request) == platform::InstanceAnswer::NoAnswer) {
            std::fprintf(stderr, "%s: the running instance does not answer; giving up\n",
                         m_applicationName.c_str());
            m_exitCode = 1;
        }
        return false;
    }
    if (signal == 'r')
        return false;

    if (!DisplayOrPlatformGiven(m_argc, m_argv)) {
        std::fprintf(stderr, "%s: needs a desktop session (no display found)\n", m_applicationName.c_str());
        m_exitCode = 1;
        return false;
    }

    platform::SetOsVersionCode(platform::GetOsVersionCode(platform::GetOsVersionInfo()));
    std::optional<DisplayGuard> guard(std::in_place, m_applicationName);
    QApplication application(m_argc, m_argv);
    guard.reset();
    // With no driver at all the window can only say "No Device": standard error says once where a driver
    // comes from. A driver that serves its socket while its adapter is away says why itself.
    std::error_code absent;
    if (!std::filesystem::is_socket(platform::DeviceSocketPath(), absent))
        std::fprintf(stderr, "%s: %s\n", m_applicationName.c_str(), kNoDriver);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QString::fromStdString(m_applicationName));
    CK9172uiDlg sheet(QString::fromLatin1(kCaption), signal, m_applicationName);
    // Logout, Ctrl+C, a closed terminal and a later start's close request (`k9172ui r`) end the program as
    // the tray's "exit" does, through the sheet's own shutdown; so does a desktop session that ends Qt's
    // loop.
    bool ending = false;
    const auto end = [&] {
        if (std::exchange(ending, true))
            return;
        sheet.OnCommand(framework::IDCANCEL, framework::BN_CLICKED);
        // A message box or dialog open over the sheet runs a loop of its own, which would hold the program
        // until someone answers it: every running loop ends, and none starts again.
        QCoreApplication::exit(0);
    };
    platform::TerminationSignals termination;
    framework::FdWatch onSignal(termination.fd(), [&] {
        termination.take();
        end();
    });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application, end);
    sheet.SetCloseRequestHandler(end);
    sheet.DoModal();
    return false;
}
