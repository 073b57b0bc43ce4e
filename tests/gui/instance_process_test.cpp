// The real k9172ui program and its start-up signals: one instance, a second start, r and a quoted r.

#include "tests/support/sim_process.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>

namespace {

using testing_support::ChildProcess;
using testing_support::RunCommand;

// Sets (or, with nullopt, removes) environment variables for one scope and puts the old values back.
class ScopedEnvironment final
{
public:
    explicit ScopedEnvironment(const std::map<std::string, std::optional<std::string>>& values)
    {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
            Apply(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            Apply(name, value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

// An X display number with no server behind it on this machine.
std::string DeadDisplay()
{
    int number = 917;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)))
        ++number;
    return ":" + std::to_string(number);
}

class InstanceProcessTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;

    // Waits until the running instance's window exists (its socket is there).
    bool windowUp()
    {
        for (int i = 0; i < 500; ++i) {
            if (std::filesystem::exists(runtime.runtimeDir() + "/k9172ui.sock"))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

TEST_F(InstanceProcessTest, RWithNoInstanceExitsAtOnce)
{
    const auto result = RunCommand({K9172UI_PATH, "r"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(runtime.runtimeDir() + "/k9172ui.sock"));
}

TEST_F(InstanceProcessTest, SecondStartShowsAndRCloses)
{
    ChildProcess primary({K9172UI_PATH, "s"});
    ASSERT_TRUE(windowUp());
    EXPECT_EQ(RunCommand({K9172UI_PATH}).exitCode, 0);
    // A quoted last argument ends in a quote: no close signal, only a show.
    EXPECT_EQ(RunCommand({K9172UI_PATH, "stop r"}).exitCode, 0);
    EXPECT_TRUE(primary.running());

    // Closing needs no display: it can come from a script or a session without one.
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("DISPLAY");
    EXPECT_EQ(RunCommand({K9172UI_PATH, "r"}).exitCode, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    EXPECT_EQ(primary.wait(10000), 0);
    EXPECT_FALSE(std::filesystem::exists(runtime.runtimeDir() + "/k9172ui.sock"));
}

TEST_F(InstanceProcessTest, StoppedInstanceIsNotTakenOver)
{
    ChildProcess primary({K9172UI_PATH, "s"});
    ASSERT_TRUE(windowUp());
    primary.signal(SIGSTOP);
    const auto result = RunCommand({K9172UI_PATH});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("does not answer"), std::string::npos) << result.err;
    primary.signal(SIGCONT);
    EXPECT_TRUE(primary.running());
}

// Logout (SIGTERM), Ctrl+C and a closed terminal end the utility through its shutdown: the driver hears
// that the utility no longer configures the adapter, and the instance socket goes.
TEST_F(InstanceProcessTest, TerminationSignalsShutDownCleanly)
{
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        testing_support::SimProcess sim;
        ASSERT_TRUE(sim.ready());
        ChildProcess primary({K9172UI_PATH, "s"});
        ASSERT_TRUE(windowUp());
        ASSERT_TRUE(testing_support::WaitUntil([] { return testing_support::SimLogged("CMD_RADIO") > 0; }));
        primary.signal(number);
        EXPECT_EQ(primary.wait(10000), 0) << number;
        const auto status = nlohmann::json::parse(testing_support::Sim({"status"}).out);
        EXPECT_EQ(status["external_config"], 1) << number;
        EXPECT_FALSE(std::filesystem::exists(runtime.runtimeDir() + "/k9172ui.sock")) << number;
    }
}

// A box open over the window runs a loop of its own; here it is the notice that the user's hive was found
// damaged and set aside, shown as the window starts. `k9172ui r` and a termination signal still end the
// program through its shutdown, the box cancelled, rather than leave it waiting for an answer.
TEST_F(InstanceProcessTest, CloseAndTerminationEndTheProgramWithABoxOpen)
{
    for (const std::string how : {"r", "SIGTERM"}) {
        SCOPED_TRACE(how);
        testing_support::SimProcess sim;
        ASSERT_TRUE(sim.ready());
        std::filesystem::remove_all(runtime.root() + "/user");
        testing_support::WriteFile(runtime.userHive(), "not a hive");
        ChildProcess primary({K9172UI_PATH, "s"});
        ASSERT_TRUE(windowUp());
        // The start-up commands go out just before the notice is shown.
        ASSERT_TRUE(testing_support::WaitUntil([] { return testing_support::SimLogged("CMD_RADIO") > 0; }));
        ASSERT_TRUE(testing_support::WaitUntil([&] {
            for (const auto& entry : std::filesystem::directory_iterator(runtime.root() + "/user")) {
                if (entry.path().filename().string().rfind("user.hive.corrupt-", 0) == 0)
                    return true;
            }
            return false;
        })) << "the damaged hive was not set aside: no notice";
        if (how == "r")
            EXPECT_EQ(RunCommand({K9172UI_PATH, "r"}).exitCode, 0);
        else
            primary.signal(SIGTERM);
        EXPECT_EQ(primary.wait(10000), 0);
        const auto status = nlohmann::json::parse(testing_support::Sim({"status"}).out);
        EXPECT_EQ(status["external_config"], 1);
        EXPECT_FALSE(std::filesystem::exists(runtime.runtimeDir() + "/k9172ui.sock"));
    }
}

TEST_F(InstanceProcessTest, AnUnusableRuntimeFolderIsSaid)
{
    ScopedEnvironment blocked({{"K9172_RUNTIME_DIR", runtime.root() + "/not-a-folder"}});
    testing_support::WriteFile(runtime.root() + "/not-a-folder", "a file");
    const auto result = RunCommand({K9172UI_PATH, "s"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("not-a-folder"), std::string::npos) << result.err;
}

TEST_F(InstanceProcessTest, HelpAndVersionAnswerFirst)
{
    ChildProcess primary({K9172UI_PATH, "s"});
    ASSERT_TRUE(windowUp());
    const auto help = RunCommand({K9172UI_PATH, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage"), std::string::npos);
    EXPECT_EQ(RunCommand({K9172UI_PATH, "--version"}).exitCode, 0);
    EXPECT_TRUE(primary.running());
}

// A person who starts the utility with no driver at all sees "No Device"; standard error says once where a
// driver comes from, and --help says it too. With a driver there, nothing is said.
TEST_F(InstanceProcessTest, WithoutADriverItSaysWhereOneComesFrom)
{
    const std::string said = "no adapter driver is running";
    const auto run = [&](const std::string& outputFile) {
        ChildProcess primary({K9172UI_PATH, "s"}, outputFile);
        EXPECT_TRUE(windowUp());
        EXPECT_EQ(RunCommand({K9172UI_PATH, "r"}).exitCode, 0);
        EXPECT_EQ(primary.wait(10000), 0);
        return testing_support::ReadFile(outputFile);
    };
    const std::string alone = run(runtime.root() + "/alone.out");
    const auto first = alone.find(said);
    ASSERT_NE(first, std::string::npos) << alone;
    EXPECT_EQ(alone.find(said, first + 1), std::string::npos) << "once: " << alone;
    for (const char* where : {"k9172sim", "k9172nm", "NetworkManager", "No Device"})
        EXPECT_NE(alone.find(where), std::string::npos) << where;

    const auto help = RunCommand({K9172UI_PATH, "--help"});
    for (const char* where : {"k9172sim", "k9172nm", "NetworkManager", "No Device"})
        EXPECT_NE(help.out.find(where), std::string::npos) << where;

    testing_support::SimProcess sim;
    ASSERT_TRUE(sim.ready());
    const std::string withDriver = run(runtime.root() + "/with-driver.out");
    EXPECT_EQ(withDriver.find(said), std::string::npos) << withDriver;
}

TEST_F(InstanceProcessTest, WithoutDisplaySaysSoInOneLine)
{
    ScopedEnvironment noDisplay(
        {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}});
    const auto result = RunCommand({K9172UI_PATH, "s"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "k9172ui: needs a desktop session (no display found)\n");
    EXPECT_FALSE(std::filesystem::exists(runtime.runtimeDir() + "/k9172ui.sock"));
}

TEST_F(InstanceProcessTest, DisplayThatRefusesSaysSoInOneLine)
{
    ScopedEnvironment deadDisplay(
        {{"DISPLAY", DeadDisplay()}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}});
    const auto result = RunCommand({K9172UI_PATH, "s"});
    // Not 134: Qt's abort, and its core dump, are gone.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "k9172ui: needs a desktop session (the display refused the connection)\n");
}

} // namespace
