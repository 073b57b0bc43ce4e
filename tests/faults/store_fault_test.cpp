// The stores under faults. k9172reg import and the utility are killed with SIGKILL at random points of
// their writes: every hive still opens, each transaction is wholly there or wholly absent, and no committed
// profile is lost. A full disk, a read-only hive folder and a hive owned by another user give a message that
// names the file, no crash, nothing committed lost, and the utility goes on polling.

#include "platform/byte_order.h"
#include "platform/registry.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::GetHive;
using platform::RootKey;
using testing_support::ChildProcess;
using testing_support::ReadFile;
using testing_support::Reg;
using testing_support::RunCommand;
using testing_support::Sim;
using testing_support::WriteFile;

constexpr const char* kStore = "software\\Orvex Wireless\\k9172ui";
constexpr int kProfiles = 4;
constexpr int kValuesPerProfile = 12;
constexpr uint32_t kNobody = 65534;

bool IsRoot()
{
    return geteuid() == 0;
}

std::string Dword(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", value);
    return text;
}

// The committed profiles every case starts from: P0..P3, each with its own values.
std::string ProfilesExport()
{
    std::ostringstream text;
    text << "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\" << kStore << "\\Profile]\r\n"
         << "\"Entries\"=" << Dword(kProfiles) << "\r\n\"ActiveProfile\"=\"P0\"\r\n";
    for (int p = 0; p < kProfiles; ++p) {
        text << "\r\n[HKEY_CURRENT_USER\\" << kStore << "\\Profile\\P" << p
             << "]\r\n\"valid\"=dword:00000001\r\n"
             << "\"SSID\"=\"" << (p % 2 ? "Millhouse" : "Orchard")
             << "\"\r\n\"ChanSel\"=" << Dword(p % 2 ? 1 : 6) << "\r\n";
        for (int v = 0; v < kValuesPerProfile; ++v)
            text << "\"Extra" << v << "\"=" << Dword(static_cast<uint32_t>(p * 100 + v)) << "\r\n";
    }
    return text.str();
}

// Reads the hives afresh, as a new process would. Any notice means a hive was found damaged.
std::optional<uint32_t> ReadDword(RootKey root, const std::string& key, const std::string& name)
{
    const auto value = GetHive(root).readValue(key, name);
    if (!value || value->data.size() != 4)
        return std::nullopt;
    return platform::GetU32(value->data.data());
}

void ExpectProfilesIntact()
{
    platform::ResetHives();
    for (int p = 0; p < kProfiles; ++p) {
        const std::string section = std::string(kStore) + "\\Profile\\P" + std::to_string(p);
        EXPECT_EQ(ReadDword(RootKey::CurrentUser, section, "valid"), 1u) << section;
        for (int v = 0; v < kValuesPerProfile; ++v)
            EXPECT_EQ(ReadDword(RootKey::CurrentUser, section, "Extra" + std::to_string(v)),
                      static_cast<uint32_t>(p * 100 + v))
                << section;
    }
    EXPECT_TRUE(platform::TakeHiveNotices().empty()) << "a hive was found damaged";
}

// Nothing set aside beside a hive in these folders: it opened as the store left it.
void ExpectNothingSetAside(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        if (!fs::exists(folder))
            continue;
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos) << entry.path();
    }
}

void ExpectNothingSetAside(const testing_support::TempRuntime& runtime)
{
    ExpectNothingSetAside({runtime.root() + "/user", runtime.root() + "/machine"});
}

// A tmpfs of its own at a folder, for a disk that fills and a folder that turns read-only even for root.
class Tmpfs final
{
public:
    Tmpfs(const std::string& folder, const std::string& size) : m_folder(folder)
    {
        fs::create_directories(folder);
        m_mounted = mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0700").c_str()) == 0;
    }
    ~Tmpfs()
    {
        if (m_mounted)
            umount2(m_folder.c_str(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    bool mounted() const { return m_mounted; }
    bool remount(bool readOnly)
    {
        return mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr) ==
               0;
    }

private:
    std::string m_folder;
    bool m_mounted = false;
};

class StoreFaultTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;
    std::mt19937 random{9172};

    void SetUp() override
    {
        WriteFile(runtime.root() + "/profiles.reg", ProfilesExport());
        const auto imported = Reg({"import", runtime.root() + "/profiles.reg"});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
    }

    // Puts both hives into folder, with the committed profiles in the user hive.
    void moveHivesTo(const std::string& folder)
    {
        setenv("K9172_USER_HIVE", (folder + "/user.hive").c_str(), 1);
        setenv("K9172_MACHINE_HIVE", (folder + "/machine.hive").c_str(), 1);
        platform::ResetHives();
        const auto imported = Reg({"import", runtime.root() + "/profiles.reg"});
        ASSERT_EQ(imported.exitCode, 0) << imported.err;
    }

    int randomBetween(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
};

// One import: a key of many values in each hive, and in the user hive a counter naming the last import.
std::string TransactionExport(int n)
{
    std::ostringstream text;
    text << "Windows Registry Editor Version 5.00\r\n";
    for (const char* hive : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}) {
        text << "\r\n[" << hive << "\\Crash\\T" << n << "]\r\n";
        for (int v = 0; v < 150; ++v)
            text << "\"v" << v << "\"=" << Dword(static_cast<uint32_t>(n * 1000 + v)) << "\r\n";
    }
    text << "\r\n[HKEY_CURRENT_USER\\Crash]\r\n\"Last\"=" << Dword(static_cast<uint32_t>(n)) << "\r\n";
    return text.str();
}

// How many of import n's values a hive holds.
int ValuesOf(RootKey root, int n)
{
    return static_cast<int>(GetHive(root).values("Crash\\T" + std::to_string(n)).size());
}

TEST_F(StoreFaultTest, ImportKilledAnywhereLeavesWholeTransactions)
{
    constexpr int kImports = 40;
    for (int n = 0; n < kImports; ++n)
        WriteFile(runtime.root() + "/t" + std::to_string(n) + ".reg", TransactionExport(n));
    // The first runs to its end, and says how long an import takes here.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Reg({"import", runtime.root() + "/t0.reg"}).exitCode, 0);
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count();
    int killed = 0;
    for (int n = 1; n < kImports; ++n) {
        ChildProcess import({K9172REG_PATH, "import", runtime.root() + "/t" + std::to_string(n) + ".reg"});
        std::this_thread::sleep_for(
            std::chrono::microseconds(randomBetween(0, static_cast<int>(took * 3 / 2))));
        import.signal(SIGKILL);
        killed += import.wait(10000) == 128 + SIGKILL ? 1 : 0;

        platform::ResetHives();
        int last = -1;
        for (int t = 0; t <= n; ++t) {
            const int user = ValuesOf(RootKey::CurrentUser, t);
            const int machine = ValuesOf(RootKey::LocalMachine, t);
            EXPECT_TRUE(user == 0 || user == 150) << "import " << t << " half there: " << user;
            EXPECT_TRUE(machine == 0 || machine == 150) << "import " << t << " half there: " << machine;
            if (user == 150)
                last = t;
        }
        EXPECT_EQ(ReadDword(RootKey::CurrentUser, "Crash", "Last"), static_cast<uint32_t>(last))
            << "the counter and the values of one import commit together";
        ExpectProfilesIntact();
        ExpectNothingSetAside(runtime);
        if (HasFailure())
            FAIL() << "after the kill of import " << n;
    }
    std::printf("%d of %d imports were killed before they ended\n", killed, kImports - 1);
}

#ifdef K9172UI_PATH

// A command run through a prefix such as prlimit or setpriv.
std::vector<std::string> Prefixed(const std::vector<std::string>& prefix,
                                  const std::vector<std::string>& argv)
{
    std::vector<std::string> all = prefix;
    all.insert(all.end(), argv.begin(), argv.end());
    return all;
}

// The parameter key the utility writes for the active profile, found under the adapter's class key.
std::map<std::string, std::string> ParameterKey()
{
    std::map<std::string, std::string> values;
    auto& hive = GetHive(RootKey::LocalMachine);
    const std::string classes = "SYSTEM\\CurrentControlSet\\Control\\Class";
    for (const auto& guid : hive.subkeys(classes)) {
        for (const auto& instance : hive.subkeys(classes + "\\" + guid)) {
            for (const auto& value : hive.values(classes + "\\" + guid + "\\" + instance))
                values[value.name] = std::string(value.data.begin(), value.data.end());
        }
    }
    return values;
}

std::string ShownText(const std::string& bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

TEST_F(StoreFaultTest, UtilityKilledDuringAppliesKeepsEveryProfile)
{
    testing_support::SimProcess sim;
    ASSERT_TRUE(sim.ready());
    for (int round = 0; round < 8; ++round) {
        const std::string active = "P" + std::to_string(round % 2);
        ASSERT_EQ(Reg({"add", std::string("HKCU\\") + kStore + "\\Profile", "/v", "ActiveProfile", "/d",
                       active, "/f"})
                      .exitCode,
                  0);
        ChildProcess utility({K9172UI_PATH});
        // The adapter leaves and returns while the utility runs: each return applies the active profile.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(randomBetween(500, 3500));
        while (std::chrono::steady_clock::now() < until) {
            Sim({"unplug"});
            std::this_thread::sleep_for(std::chrono::milliseconds(randomBetween(0, 1200)));
            Sim({"plug"});
            std::this_thread::sleep_for(std::chrono::milliseconds(randomBetween(0, 1200)));
        }
        utility.signal(SIGKILL);
        utility.wait(10000);
        Sim({"plug"});

        platform::ResetHives();
        const auto key = ParameterKey();
        if (key.count("SSID") != 0) {
            // One profile's values together: the SSID with its channel, never a mixture.
            const std::string ssid = ShownText(key.at("SSID"));
            ASSERT_TRUE(ssid == "Orchard" || ssid == "Millhouse") << ssid;
            ASSERT_TRUE(key.count("Channel") != 0 && key.count("KeyInfo") != 0);
            EXPECT_EQ(ShownText(key.at("Channel")), ssid == "Orchard" ? "6" : "1");
        }
        ExpectProfilesIntact();
        ExpectNothingSetAside(runtime);
        if (HasFailure())
            FAIL() << "after round " << round;
    }
}

// The utility against the simulator, what it prints kept in a file; returns when it has polled a while.
class PollingUtility final
{
public:
    explicit PollingUtility(const std::vector<std::string>& prefix, const std::string& output)
        : m_output(output), m_process(Prefixed(prefix, {K9172UI_PATH}), output)
    {
    }

    std::string output() const { return ReadFile(m_output); }
    ChildProcess& process() { return m_process; }

private:
    std::string m_output;
    ChildProcess m_process;
};

// The adapter's link-quality queries go on: the poll still runs.
bool StillPolling(const std::vector<std::string>& simPrefix)
{
    auto count = [&] {
        const std::string log = RunCommand(Prefixed(simPrefix, {K9172SIM_PATH, "log"})).out;
        size_t found = 0;
        for (size_t at = log.find("CMD_LINK_QUALITY"); at != std::string::npos;
             at = log.find("CMD_LINK_QUALITY", at + 1))
            ++found;
        return found;
    };
    const size_t before = count();
    return testing_support::WaitUntil([&] { return count() >= before + 3; }, 15000);
}

// The utility is still running (it may be showing its notice, waiting for an OK nobody gives), and ends on
// SIGTERM through its own shutdown, the notice box left unanswered.
void EndUtility(PollingUtility& utility)
{
    EXPECT_TRUE(utility.process().running()) << utility.output();
    utility.process().signal(SIGTERM);
    EXPECT_EQ(utility.process().wait(20000), 0) << utility.output();
}

// The adapter leaves and comes back: the utility's return handling applies the active profile.
void ReturnAdapter(const std::vector<std::string>& simPrefix)
{
    for (const char* command : {"unplug", "plug"}) {
        RunCommand(Prefixed(simPrefix, {K9172SIM_PATH, command}));
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
}

TEST_F(StoreFaultTest, FullDiskIsToldByNameAndLosesNothing)
{
    const std::string disk = runtime.root() + "/disk";
    std::optional<Tmpfs> tmpfs;
    std::vector<std::string> limited;
    if (IsRoot()) {
        tmpfs.emplace(disk, "1m");
        if (!tmpfs->mounted())
            tmpfs.reset();
    }
    if (!tmpfs) {
        std::printf("no tmpfs could be mounted: a file-size limit (RLIMIT_FSIZE) fills the disk instead\n");
        fs::create_directories(disk);
        fs::permissions(disk, fs::perms::owner_all);
        limited = {"/usr/bin/prlimit", "--fsize=4096"};
    }
    moveHivesTo(disk);
    testing_support::SimProcess sim;
    ASSERT_TRUE(sim.ready());
    if (tmpfs) {
        // Everything but a few bytes goes to a file that the disk keeps until the end of the case.
        const std::string filler = disk + "/filler";
        ASSERT_EQ(RunCommand({"/bin/sh", "-c", "cat /dev/zero > " + filler + " 2>/dev/null; true"}).exitCode,
                  0);
    }
    const std::string hive = disk + "/user.hive";

    WriteFile(runtime.root() + "/t1.reg", TransactionExport(1));
    const auto import = RunCommand(Prefixed(limited, {K9172REG_PATH, "import", runtime.root() + "/t1.reg"}));
    EXPECT_EQ(import.exitCode, 1) << import.err;
    EXPECT_NE(import.err.find(hive), std::string::npos) << import.err;
    const auto add =
        RunCommand(Prefixed(limited, {K9172REG_PATH, "add", std::string("HKCU\\") + kStore + "\\Profile\\P9",
                                      "/v", "valid", "/t", "REG_DWORD", "/d", "1"}));
    EXPECT_EQ(add.exitCode, 1) << add.err;
    EXPECT_NE(add.err.find(hive), std::string::npos) << add.err;

    // The adapter returns: the utility applies the profile, cannot write it, says so and polls on.
    PollingUtility utility(limited, runtime.root() + "/utility.out");
    ASSERT_TRUE(StillPolling({}));
    ReturnAdapter({});
    EXPECT_TRUE(StillPolling({})) << utility.output();
    EXPECT_TRUE(testing_support::WaitUntil([&] { return utility.output().find(disk) != std::string::npos; }))
        << utility.output();
    EndUtility(utility);

    if (tmpfs)
        fs::remove(disk + "/filler");
    ExpectProfilesIntact();
    EXPECT_EQ(ValuesOf(RootKey::CurrentUser, 1), 0);
    EXPECT_FALSE(GetHive(RootKey::CurrentUser).keyExists(std::string(kStore) + "\\Profile\\P9"));
    ExpectNothingSetAside({disk});
}

TEST_F(StoreFaultTest, ReadOnlyHiveFolderIsToldByNameAndLosesNothing)
{
    const std::string folder = runtime.root() + "/readonly";
    std::optional<Tmpfs> tmpfs;
    if (IsRoot()) {
        // Folder permissions do not stop root: only a read-only mount does.
        tmpfs.emplace(folder, "4m");
        if (!tmpfs->mounted())
            GTEST_SKIP() << "root, and no tmpfs could be mounted to turn read-only";
    } else {
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all);
    }
    // The user hive's folder turns read-only; the machine hive, which the simulator keeps open, stays put.
    moveHivesTo(folder);
    setenv("K9172_MACHINE_HIVE", runtime.machineHive().c_str(), 1);
    testing_support::SimProcess sim;
    ASSERT_TRUE(sim.ready());
    platform::ResetHives();
    if (tmpfs)
        ASSERT_TRUE(tmpfs->remount(true));
    else
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);

    const auto add = Reg({"add", std::string("HKCU\\") + kStore + "\\Profile\\P9", "/v", "valid", "/t",
                          "REG_DWORD", "/d", "1"});
    EXPECT_EQ(add.exitCode, 1) << add.err;
    EXPECT_NE(add.err.find(folder + "/user.hive"), std::string::npos) << add.err;

    PollingUtility utility({}, runtime.root() + "/utility.out");
    EXPECT_TRUE(StillPolling({})) << utility.output();
    ReturnAdapter({});
    EXPECT_TRUE(StillPolling({})) << utility.output();
    EXPECT_NE(utility.output().find(folder + "/user.hive"), std::string::npos) << utility.output();
    EndUtility(utility);

    if (tmpfs)
        ASSERT_TRUE(tmpfs->remount(false));
    else
        fs::permissions(folder, fs::perms::owner_all);
    ExpectProfilesIntact();
    EXPECT_FALSE(GetHive(RootKey::CurrentUser).keyExists(std::string(kStore) + "\\Profile\\P9"));
}

TEST_F(StoreFaultTest, HiveOwnedByAnotherUserIsToldByName)
{
    if (!IsRoot())
        GTEST_SKIP()
            << "needs root, to hand the hive's folder to another user and run the programs as that user";
    // The programs run as nobody, in folders of nobody's; the user hive in them stays root's own.
    const std::string home = runtime.root() + "/nobody";
    for (const std::string& folder : {home, home + "/run", home + "/user", home + "/machine"}) {
        fs::create_directories(folder);
        ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
    }
    fs::permissions(runtime.root(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    moveHivesTo(runtime.root() + "/user");
    fs::copy_file(runtime.root() + "/user/user.hive", home + "/user/user.hive");
    const std::string hive = home + "/user/user.hive";
    setenv("K9172_USER_HIVE", hive.c_str(), 1);
    setenv("K9172_MACHINE_HIVE", (home + "/machine/machine.hive").c_str(), 1);
    setenv("K9172_RUNTIME_DIR", (home + "/run").c_str(), 1);
    platform::ResetHives();
    const std::vector<std::string> asNobody = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                               "--clear-groups"};

    auto run = [&](const std::vector<std::string>& argv) { return RunCommand(Prefixed(asNobody, argv)); };
    if (run({K9172REG_PATH, "--help"}).exitCode != 0)
        GTEST_SKIP() << "the programs' folder cannot be reached by another user (uid " << kNobody << ")";
    const auto query = run({K9172REG_PATH, "query", std::string("HKCU\\") + kStore + "\\Profile"});
    EXPECT_EQ(query.exitCode, 1) << query.err;
    EXPECT_NE(query.err.find(hive), std::string::npos) << query.err;

    ChildProcess sim(Prefixed(asNobody, {K9172SIM_PATH, "run", "--world", testing_support::DemoWorldPath()}));
    ASSERT_TRUE(testing_support::WaitUntil([&] { return fs::exists(home + "/run/K9172Wlan"); }));
    PollingUtility utility(asNobody, runtime.root() + "/utility.out");
    EXPECT_TRUE(StillPolling(asNobody)) << utility.output();
    ReturnAdapter(asNobody);
    EXPECT_TRUE(StillPolling(asNobody)) << utility.output();
    EXPECT_NE(utility.output().find(hive), std::string::npos) << utility.output();
    EndUtility(utility);

    setenv("K9172_RUNTIME_DIR", runtime.runtimeDir().c_str(), 1);
    ExpectProfilesIntact();
    EXPECT_EQ(ReadFile(hive), ReadFile(runtime.root() + "/user/user.hive"))
        << "the other user's hive is untouched";
}

#endif

} // namespace
