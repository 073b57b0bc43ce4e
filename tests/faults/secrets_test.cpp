// A WEP key reaches the driver and nothing else: not the utility's output, not what it prints when it
// crashes, not a core file. (k9172reg's output and messages are checked with its other cases.)

#include "tests/support/sim_process.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#ifdef K9172UI_PATH

namespace {

using testing_support::ChildProcess;
using testing_support::ReadFile;
using testing_support::Reg;
using testing_support::Sim;

// The key as text in the profile, and its bytes as hexadecimal digits.
constexpr const char* kKey = "S3cr3tWepK3y9";
constexpr const char* kKeyHex = "5333637233745765704b337939";

std::string CoreLimit(int pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind("Max core file size", 0) == 0)
            return line;
    }
    return {};
}

TEST(SecretsTest, WepKeyReachesTheDriverButNeverTheUtilitysOutput)
{
    testing_support::TempRuntime runtime;
    const std::string home = "HKCU\\software\\Orvex Wireless\\k9172ui\\Profile";
    const std::vector<std::vector<std::string>> adds = {
        {"add", home, "/v", "ActiveProfile", "/d", "Mill"},
        {"add", home, "/v", "Entries", "/t", "REG_DWORD", "/d", "1"},
        {"add", home + "\\Mill", "/v", "valid", "/t", "REG_DWORD", "/d", "1"},
        {"add", home + "\\Mill", "/v", "SSID", "/d", "Millhouse"},
        {"add", home + "\\Mill", "/v", "SecurityEnable", "/t", "REG_DWORD", "/d", "1"},
        {"add", home + "\\Mill", "/v", "KeyFormat", "/t", "REG_DWORD", "/d", "0"},
        {"add", home + "\\Mill", "/v", "Key1", "/d", kKey},
    };
    for (const auto& add : adds)
        ASSERT_EQ(Reg(add).exitCode, 0);
    testing_support::SimProcess sim;
    ASSERT_TRUE(sim.ready());

    // The utility starts allowed to write a core file of any size, and must forbid it itself.
    rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
    if (setrlimit(RLIMIT_CORE, &limit) != 0 && getrlimit(RLIMIT_CORE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_CORE, &limit);
    }
    const std::string output = runtime.root() + "/utility.out";
    ChildProcess utility({K9172UI_PATH, "s"}, output);
    // The adapter returns: the utility applies the profile and sends the key.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    for (const char* command : {"unplug", "plug"}) {
        Sim({command});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    // The simulator's exchange log, the driver's side, keeps the bytes it received (shown only when asked).
    ASSERT_TRUE(testing_support::WaitUntil([] {
        return Sim({"log", "--show-secrets"}).out.find(kKeyHex) != std::string::npos;
    })) << "the driver received the key";
    EXPECT_EQ(Sim({"log"}).out.find(kKeyHex), std::string::npos) << "the log shows keys hidden";

    ASSERT_TRUE(utility.running());
    EXPECT_NE(CoreLimit(utility.pid()).find(" 0 "), std::string::npos) << CoreLimit(utility.pid());
    utility.signal(SIGSEGV);
    EXPECT_EQ(utility.wait(20000), 128 + SIGSEGV);

    const std::string printed = ReadFile(output);
    std::string upper = kKeyHex;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& form : {std::string(kKey), std::string(kKeyHex), upper})
        EXPECT_EQ(printed.find(form), std::string::npos) << printed;
}

} // namespace

#endif
