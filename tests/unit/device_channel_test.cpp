// The device channel's framing against a driver stand-in, and its behaviour with peers that misbehave.

#include "platform/device_channel.h"
#include "platform/paths.h"
#include "platform/unix_socket.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace platform;

constexpr size_t kFrame = 4 + kCommandBlockSize;

// A one-connection driver stand-in that runs serve() on the accepted socket.
class FakeDriver
{
public:
    explicit FakeDriver(const std::function<void(int)>& serve)
    {
        m_listener = ListenUnix(DeviceSocketPath());
        m_thread = std::thread([this, serve] {
            const int fd = AcceptSameUser(m_listener, 10000);
            if (fd >= 0) {
                serve(fd);
                close(fd);
            }
        });
    }
    ~FakeDriver()
    {
        m_thread.join();
        close(m_listener);
    }

private:
    int m_listener = -1;
    std::thread m_thread;
};

void Greet(int fd)
{
    const uint8_t greeting = kDeviceGreeting;
    WriteFull(fd, &greeting, 1);
}

class DeviceChannelTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;
    std::array<uint8_t, kCommandBlockSize> block{};
};

TEST_F(DeviceChannelTest, ExchangeSendsCodeAndBlockAndTakesTheReply)
{
    std::array<uint8_t, kFrame> seen{};
    FakeDriver driver([&](int fd) {
        Greet(fd);
        ASSERT_TRUE(ReadFull(fd, seen.data(), kFrame));
        std::array<uint8_t, kFrame> reply = seen;
        PutU32(reply.data(), 1);
        reply[4 + 8] = 0x42;
        reply[4 + kCommandBlockSize - 1] = 0x99;
        WriteFull(fd, reply.data(), kFrame);
        ASSERT_TRUE(ReadFull(fd, seen.data(), kFrame));
        PutU32(reply.data(), 0);
        WriteFull(fd, reply.data(), kFrame);
    });
    const DeviceHandle handle = OpenDevice(kDevicePath);
    ASSERT_NE(handle, kInvalidDevice);
    PutU32(block.data(), 0xF210);
    PutU32(block.data() + 4, 7);
    ASSERT_TRUE(DeviceControl(handle, 0x222004, block.data()));
    EXPECT_EQ(GetU32(seen.data()), 0x222004u);
    EXPECT_EQ(std::vector<uint8_t>(seen.begin(), seen.begin() + 4),
              (std::vector<uint8_t>{0x04, 0x20, 0x22, 0x00}))
        << "control code goes little-endian";
    EXPECT_EQ(GetU32(seen.data() + 4), 0xF210u);
    EXPECT_EQ(GetU32(seen.data() + 8), 7u);
    EXPECT_EQ(block[8], 0x42);
    EXPECT_EQ(block[kCommandBlockSize - 1], 0x99);

    // A failure answer leaves the caller's block as it was.
    const auto before = block;
    EXPECT_FALSE(DeviceControl(handle, 0x222008, block.data()));
    EXPECT_EQ(block, before);
    CloseDevice(handle);
}

TEST_F(DeviceChannelTest, OnlyTheDriversPathOpens)
{
    FakeDriver driver([](int fd) { Greet(fd); });
    EXPECT_EQ(OpenDevice("\\\\.\\OtherDevice"), kInvalidDevice);
    EXPECT_EQ(OpenDevice(nullptr), kInvalidDevice);
    const DeviceHandle handle = OpenDevice(kDevicePath);
    EXPECT_NE(handle, kInvalidDevice);
    CloseDevice(handle);
}

TEST_F(DeviceChannelTest, NoDriverMeansNoHandle)
{
    EXPECT_EQ(OpenDevice(kDevicePath), kInvalidDevice);
    EXPECT_FALSE(DeviceControl(kInvalidDevice, 0x222004, block.data()));
}

TEST_F(DeviceChannelTest, RefusedOpenFails)
{
    FakeDriver driver([](int) {}); // closes without the greeting, as a driver holding another handle does
    EXPECT_EQ(OpenDevice(kDevicePath), kInvalidDevice);
}

TEST_F(DeviceChannelTest, PeerThatHangsUpMidExchangeFailsAndStaysFailed)
{
    FakeDriver driver([](int fd) {
        Greet(fd);
        uint8_t half[kFrame / 2];
        ReadFull(fd, half, sizeof half);
    });
    const DeviceHandle handle = OpenDevice(kDevicePath);
    ASSERT_NE(handle, kInvalidDevice);
    EXPECT_FALSE(DeviceControl(handle, 0x222004, block.data()));
    EXPECT_FALSE(DeviceControl(handle, 0x222004, block.data()));
    CloseDevice(handle);
}

TEST_F(DeviceChannelTest, SilentPeerTimesOut)
{
    int release[2];
    ASSERT_EQ(pipe(release), 0);
    FakeDriver driver([&](int fd) {
        Greet(fd);
        char c;
        (void)read(release[0], &c, 1); // holds the connection open and never answers
    });
    const DeviceHandle handle = OpenDevice(kDevicePath);
    ASSERT_NE(handle, kInvalidDevice);
    EXPECT_FALSE(DeviceControl(handle, 0x222004, block.data()));
    CloseDevice(handle);
    (void)write(release[1], "x", 1);
    close(release[0]);
    close(release[1]);
}

// A write with a deadline tries first and waits only while the socket's buffer is full: to a peer that reads
// nothing it ends, failed, at the deadline, and never blocks; what fits goes whole.
TEST_F(DeviceChannelTest, AWriteToAPeerThatReadsNothingEndsAtItsDeadline)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const std::vector<uint8_t> frame(kFrame, 0x5a);
    ASSERT_TRUE(WriteFull(pair[0], frame.data(), frame.size(), DeadlineIn(1000)));
    std::vector<uint8_t> received(kFrame);
    ASSERT_TRUE(ReadFull(pair[1], received.data(), received.size(), DeadlineIn(1000)));
    EXPECT_EQ(received, frame);

    const std::vector<uint8_t> flood(16 << 20);
    EXPECT_FALSE(WriteFull(pair[0], flood.data(), flood.size(), DeadlineIn(50)));
    close(pair[0]);
    close(pair[1]);
}

// Only a driver that did not answer the open in time may be a slow one rather than none: a missing or a
// refusing driver is said at once, a silent one (not accepting, or not greeting) is told apart.
TEST_F(DeviceChannelTest, AFailedOpenSaysWhetherTheDriverWasSilent)
{
    bool silent = true;
    EXPECT_EQ(OpenDevice(kDevicePath, &silent), kInvalidDevice);
    EXPECT_FALSE(silent) << "no driver";
    {
        FakeDriver refusing([](int) {});
        silent = true;
        EXPECT_EQ(OpenDevice(kDevicePath, &silent), kInvalidDevice);
        EXPECT_FALSE(silent) << "a refused open";
    }
    {
        int release[2];
        ASSERT_EQ(pipe(release), 0);
        FakeDriver mute([&](int) {
            char c;
            (void)read(release[0], &c, 1); // accepts and never greets
        });
        EXPECT_EQ(OpenDevice(kDevicePath, &silent), kInvalidDevice);
        EXPECT_TRUE(silent) << "accepted, never greeted";
        (void)write(release[1], "x", 1);
        close(release[0]);
        close(release[1]);
    }
    // A stopped driver: its listener is there, nothing accepts.
    const int stopped = ListenUnix(DeviceSocketPath());
    ASSERT_GE(stopped, 0);
    silent = false;
    EXPECT_EQ(OpenDevice(kDevicePath, &silent), kInvalidDevice);
    EXPECT_TRUE(silent) << "never accepted";
    close(stopped);
    {
        FakeDriver greeting([](int fd) { Greet(fd); });
        silent = true;
        const DeviceHandle handle = OpenDevice(kDevicePath, &silent);
        EXPECT_NE(handle, kInvalidDevice);
        EXPECT_FALSE(silent);
        CloseDevice(handle);
    }
}

} // namespace
