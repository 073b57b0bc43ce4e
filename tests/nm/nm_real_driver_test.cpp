// k9172nm itself against Debian's own NetworkManager, which has no Wi-Fi device in its namespace: k9172nm
// waits for one instead of ending, says so once, and an ordinary user's k9172nm takes another user's
// private connection, which NetworkManager does not let it read, for what it is: not theirs, no error.

#include "nm/mapping/connection_settings.h"
#include "nm/settings_marshalling.h"
#include "tests/nm/nm_driver_process.h"
#include "tests/nm/real_network_manager_fixture.h"
#include "tests/support/temp_runtime.h"

#include <QUuid>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace testing_support;

using RealDriverTest = RealNetworkManagerTest;

// The user k9172nm runs as when a test runs it as an ordinary user.
constexpr uid_t kNobody = 65534;

// `k9172nm` run as the ordinary user with these arguments (its control socket answers its own user only).
std::vector<std::string> AsNobody(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                  K9172NM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

QString Add(const RealNetworkManager& daemon, const std::string& ssid, const std::string& user)
{
    driverside::DriverParameters p;
    p.ssid = ssid;
    ::nm::ConnectionMap map = ::nm::ToDBus(::nm::MakeConnectionSettings(p, user));
    if (user.empty())
        map[QStringLiteral("connection")].remove(QStringLiteral("permissions"));
    map[QStringLiteral("connection")].insert(QStringLiteral("uuid"),
                                             QUuid::createUuid().toString(QUuid::WithoutBraces));
    QString path;
    daemon.addConnection(map, &path);
    return path;
}

bool Saved(const nlohmann::json& status, const std::string& path)
{
    if (!status.is_object())
        return false;
    for (const auto& saved : status["networkmanager"]["saved_connections"]) {
        if (saved.value("path", "") == path)
            return true;
    }
    return false;
}

TEST_F(RealDriverTest, WithoutAWifiDeviceItWaitsAndSaysSoOnce)
{
    TempRuntime runtime;
    NmDriverProcess k9172nm;
    const std::string said = "manages no Wi-Fi device";
    ASSERT_TRUE(WaitUntil([&] { return k9172nm.output().find(said) != std::string::npos; }, 20000))
        << k9172nm.output();
    const nlohmann::json status = NmStatus();
    ASSERT_TRUE(status.is_object()) << k9172nm.output();
    EXPECT_TRUE(status["networkmanager"]["present"].get<bool>());
    EXPECT_FALSE(status["device_present"].get<bool>());
    EXPECT_EQ(status["last_error"], "");
    EXPECT_FALSE(AdapterPresent()) << "no adapter without a Wi-Fi device";
    EXPECT_TRUE(k9172nm.running()) << k9172nm.output();
    EXPECT_EQ(Count(k9172nm.output(), said), 1u) << k9172nm.output();
    EXPECT_EQ(k9172nm.stop(), 0);
}

TEST_F(RealDriverTest, AnOrdinaryUserIgnoresOtherUsersPrivateConnections)
{
    const QString theirs = Add(daemon(), "Harbour", "root");
    const QString everyones = Add(daemon(), "Square", "");
    ASSERT_FALSE(theirs.isEmpty());
    ASSERT_FALSE(everyones.isEmpty());

    TempRuntime runtime;
    // The ordinary user reaches the bus and its own runtime folder.
    std::filesystem::permissions(daemon().folder(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    std::filesystem::create_directories(runtime.runtimeDir());
    std::filesystem::permissions(runtime.runtimeDir(), std::filesystem::perms::owner_all);
    ASSERT_EQ(chown(runtime.root().c_str(), kNobody, kNobody), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(runtime.root()))
        ASSERT_EQ(chown(entry.path().c_str(), kNobody, kNobody), 0);
    const std::string outputFile = runtime.root() + "-k9172nm-nobody.out";
    {
        ChildProcess k9172nm(
            {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", K9172NM_PATH, "run"},
            outputFile);
        nlohmann::json status;
        ASSERT_TRUE(WaitUntil(
            [&] {
                status = nlohmann::json::parse(RunCommand(AsNobody({"status"})).out, nullptr, false);
                return Saved(status, everyones.toStdString());
            },
            20000))
            << ReadFile(outputFile);
        EXPECT_FALSE(Saved(status, theirs.toStdString())) << "not this user's";
        EXPECT_EQ(status["last_error"], "") << ReadFile(outputFile);
        EXPECT_EQ(ReadFile(outputFile).find("PermissionDenied"), std::string::npos) << ReadFile(outputFile);
        EXPECT_TRUE(k9172nm.running());
    }
    unlink(outputFile.c_str());
    daemon().deleteConnection(theirs);
    daemon().deleteConnection(everyones);
}

} // namespace
