// The registry store shared between processes, and its behaviour when writes cannot complete.

#include "platform/hive.h"
#include "platform/registry.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

using namespace platform;
using testing_support::TempRuntime;

// Runs body in a child process and returns its exit code.
template <typename Fn> int InChild(Fn&& body)
{
    // The child leaves through _exit, so it never returns into the test framework or runs the
    // parent's exit handlers and destructors, which could remove the temporary files the parent
    // still needs.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit status carries only eight bits, so body must return 0 to 255. A child ended by a
    // signal gives -1, which no body can produce.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Succeeds on a key that already exists, so callers can repeat it for one key. If the key cannot
// be created, the value is not attempted.
bool Write(Hive& hive, const std::string& key, const std::string& name, const std::string& data)
{
    return hive.createKey(key) == RegResult::Ok &&
           hive.setValue(key, name, RegType::Binary, data.data(), static_cast<uint32_t>(data.size())) ==
               RegResult::Ok;
}

class RegistryProcessTest : public ::testing::Test
{
protected:
    TempRuntime runtime;
};

TEST_F(RegistryProcessTest, TwoProcessesWritingAtOnceLoseNothing)
{
    const std::string path = runtime.machineHive();
    constexpr int kWrites = 150;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        if (children[c] == 0) {
            // Each child opens its own Hive after the fork, because an SQLite connection must not
            // be carried into a child process.
            Hive hive(path);
            for (int i = 0; i < kWrites; ++i) {
                if (!Write(hive, "Shared\\Key", "w" + std::to_string(c) + "-" + std::to_string(i), "x"))
                    _exit(1);
            }
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer saw a failure";
    }
    Hive hive(path);
    // The names run from w0-0 to w1-149 without a clash, so 300 values must be there. A smaller
    // number means that one writer undid the other's work.
    EXPECT_EQ(hive.values("Shared\\Key").size(), 2u * kWrites);
}

TEST_F(RegistryProcessTest, HiveHeldBusyFailsTheWriteAndKeepsTheData)
{
    Hive hive(runtime.userHive());
    ASSERT_TRUE(Write(hive, "Profile", "Entries", "before"));
    // A short wait keeps the write that is bound to fail from holding up the test.
    hive.setBusyTimeout(100);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(runtime.userHive().c_str(), &other), SQLITE_OK);
    // A second connection takes the exclusive lock and keeps it until its COMMIT, so the write in
    // between cannot get through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(hive.setValue("Profile", "Entries", RegType::Binary, "after", 5), RegResult::Failed);
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    const auto kept = hive.readValue("Profile", "Entries");
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->data.begin(), kept->data.end()), "before");
    EXPECT_EQ(hive.setValue("Profile", "Entries", RegType::Binary, "after", 5), RegResult::Ok)
        << "the next use works";
}

TEST_F(RegistryProcessTest, FullDiskFailsTheWriteAndKeepsWhatWasCommitted)
{
    const std::string path = runtime.userHive();
    {
        Hive hive(path);
        ASSERT_TRUE(Write(hive, "Profile\\Home", "Committed", "safe"));
    }
    // The child may write only a little more than the hive already holds.
    const int written = InChild([&] {
        // The limit applies to the child alone, so the parent can write again afterwards. It is
        // 262144 bytes for each file, and 100 values of 16384 bytes would need over six times
        // that, so a write must fail before the count reaches 100.
        rlimit limit{rlim_t{256} * 1024, rlim_t{256} * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        Hive hive(path);
        const std::string big(size_t{16} * 1024, 'z');
        int count = 0;
        while (count < 100 && Write(hive, "Profile\\Home", "Big" + std::to_string(count), big))
            ++count;
        // The exit code does double duty: 0 to 99 is the number of values written, while 254 and
        // 255 report failures. The loop limit of 100 keeps the two ranges apart.
        if (count == 100)
            return 255;
        // However often it is tried while the disk stays full, the trouble is told once, naming the file.
        for (int again = 0; again < 3; ++again)
            Write(hive, "Profile\\Home", "Again", big);
        const auto notices = TakeHiveNotices();
        if (notices.size() != 1 || notices[0].find(path) == std::string::npos)
            return 254;
        return count;
    });
    ASSERT_GE(written, 0);
    ASSERT_NE(written, 254) << "the full disk was not told once, by the hive's name";
    ASSERT_LT(written, 100) << "the size limit never made a write fail";

    Hive hive(path);
    const auto safe = hive.readValue("Profile\\Home", "Committed");
    ASSERT_TRUE(safe);
    EXPECT_EQ(std::string(safe->data.begin(), safe->data.end()), "safe");
    // Only the writes that reported success are counted, so each of them must still be readable.
    for (int i = 0; i < written; ++i)
        EXPECT_TRUE(hive.readValue("Profile\\Home", "Big" + std::to_string(i))) << i;
    EXPECT_TRUE(Write(hive, "Profile\\Home", "After", "ok"));
}

TEST_F(RegistryProcessTest, ProcessKilledMidWriteLosesNothingCommitted)
{
    const std::string path = runtime.userHive();
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        Hive hive(path);
        for (int i = 0;; ++i) {
            if (!Write(hive, "Log", "v" + std::to_string(i), std::string(512, 'k')))
                _exit(1);
            const int done = i;
            // The index is sent only after Write has returned Ok, so each number the parent reads
            // stands for a committed value.
            if (write(pipeFds[1], &done, sizeof done) != sizeof done)
                _exit(1);
        }
    }
    // The parent must close its copy of the write end, or read would wait forever if the child
    // ended early.
    close(pipeFds[1]);
    int last = -1;
    int done = 0;
    while (last < 40 && read(pipeFds[0], &done, sizeof done) == sizeof done)
        last = done;
    // The child is still in its endless loop, so the kill can land at any point of a later write.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(pipeFds[0]);

    Hive hive(path);
    for (int i = 0; i <= last; ++i)
        ASSERT_TRUE(hive.readValue("Log", "v" + std::to_string(i))) << "committed value " << i << " was lost";
}

} // namespace
