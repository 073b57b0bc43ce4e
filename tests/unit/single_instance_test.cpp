// The single-instance lock and channel between processes of one user.

#include "platform/single_instance.h"
#include "platform/unix_socket.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

namespace {

using namespace platform;

// Checks that a program name has at most one lock holder, and that other processes can reach that
// holder through a Unix socket in the test's runtime directory. Forked children stand in for
// separate programs and threads for clients. The clients need a thread of their own because each
// serve call handles one connection while the sender waits for its answer.
class SingleInstanceTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;
};

TEST_F(SingleInstanceTest, FiftySimultaneousStartsGiveOnePrimary)
{
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 50; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // The read below returns only when no write end is left open, so each child has to
            // close its own copy.
            close(go[1]);
            char c;
            (void)read(go[0], &c, 1);
            auto lock = InstanceLock::Acquire("k9172ui");
            usleep(300 * 1000); // hold it while the others try
            // _exit skips the test framework's cleanup, which belongs to the parent, and the exit
            // code reports whether the lock was won.
            _exit(lock ? 1 : 0);
        }
        children.push_back(pid);
    }
    close(go[0]);
    close(go[1]); // releases every child at once
    int primaries = 0;
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // Adding the exit codes counts the winners; a child that crashed adds 0.
        primaries += WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    }
    EXPECT_EQ(primaries, 1);
}

TEST_F(SingleInstanceTest, LockIsFreedWhenThePrimaryEnds)
{
    {
        auto first = InstanceLock::Acquire("k9172ui");
        ASSERT_TRUE(first);
        EXPECT_FALSE(InstanceLock::Acquire("k9172ui"));
        EXPECT_TRUE(InstanceLock::Acquire("other")) << "each program name has its own";
    }
    EXPECT_TRUE(InstanceLock::Acquire("k9172ui"));
}

TEST_F(SingleInstanceTest, ServesOnlyTheKnownRequests)
{
    InstanceServer server;
    ASSERT_TRUE(server.listen("k9172ui"));
    std::vector<InstanceRequest> seen;
    auto serveOne = [&] { server.serve([&](InstanceRequest request) { seen.push_back(request); }); };

    std::thread show(
        [] { EXPECT_EQ(SendToInstance("k9172ui", InstanceRequest::Show), InstanceAnswer::Done); });
    serveOne();
    show.join();
    std::thread close(
        [] { EXPECT_EQ(SendToInstance("k9172ui", InstanceRequest::Close), InstanceAnswer::Done); });
    serveOne();
    close.join();

    // Anything else is dropped unanswered.
    std::thread junk([&] {
        const int fd = ConnectUnix(runtime.runtimeDir() + "/k9172ui.sock", 2000);
        ASSERT_GE(fd, 0);
        WriteFull(fd, "format c:\n", 10);
        char answer[3];
        // The read fails because the server closes the connection without sending an answer.
        EXPECT_FALSE(ReadFull(fd, answer, 3));
        ::close(fd);
    });
    serveOne();
    junk.join();
    EXPECT_EQ(seen, (std::vector<InstanceRequest>{InstanceRequest::Show, InstanceRequest::Close}));
}

TEST_F(SingleInstanceTest, SilentPrimaryIsNotTakenOver)
{
    InstanceServer server; // listening, but nobody serves it
    ASSERT_TRUE(server.listen("k9172ui"));
    EXPECT_EQ(SendToInstance("k9172ui", InstanceRequest::Show), InstanceAnswer::NoAnswer);
    // A primary that is merely slow must keep its socket; only after close does the answer change
    // from NoAnswer to NoInstance.
    EXPECT_TRUE(std::filesystem::exists(runtime.runtimeDir() + "/k9172ui.sock"));
    server.close();
    EXPECT_EQ(SendToInstance("k9172ui", InstanceRequest::Show), InstanceAnswer::NoInstance);
}

TEST_F(SingleInstanceTest, SocketLeftByAKilledPrimaryIsReplaced)
{
    const pid_t child = fork();
    if (child == 0) {
        InstanceServer server;
        // The server's destructor does not run on _exit, which is what leaves the stale socket
        // file behind.
        _exit(server.listen("k9172ui") ? 0 : 1); // exits without removing its socket
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(std::filesystem::exists(runtime.runtimeDir() + "/k9172ui.sock"));
    InstanceServer server;
    EXPECT_TRUE(server.listen("k9172ui"));
}

} // namespace
