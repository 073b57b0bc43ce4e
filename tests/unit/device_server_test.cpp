// The driver's end of the device socket, with a backend of the test's own: claiming the socket, share mode,
// the greeting, replies and the block a failed exchange sends back.

#include "driver/command_block.h"
#include "driver/driver_commands.h"
#include "driverside/device_server.h"
#include "platform/device_channel.h"
#include "platform/unix_socket.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace driver;

// Runs a DeviceServer on a socket in the temporary runtime and reaches it through the client calls
// of the device channel. EchoBackend gives the answers and says whether the adapter is there,
// while ServedSocket drives the server from a second thread, as the client calls wait for its
// replies. A test must listen before it starts ServedSocket, and declares the server first so that
// the thread is joined before the server goes away.
class EchoBackend final : public driverside::DeviceBackend
{
public:
    bool present() const override { return m_present; }
    driverside::Reply answer(uint8_t* frame) override
    {
        return driverside::AnswerInPlace(frame, [](uint32_t control, uint8_t* block) {
            // Any other control code or command returns false, which the client sees as a failed
            // exchange.
            if (control != IOCTL_QUERY || platform::GetU32(block) != CMD_CHANNEL)
                return false;
            // Byte 8 of the raw block is the one the test reads back as block.data()[0].
            block[8] = 11;
            return true;
        });
    }
    void event(const char* name) override { events += std::string(name) + " "; }

    // Atomic because the test changes it while the serving thread may be reading it.
    std::atomic<bool> m_present{true};
    std::string events;
};

// Serves the socket on a thread of its own until stopped.
class ServedSocket
{
public:
    explicit ServedSocket(driverside::DeviceServer& server) : m_server(server)
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                // Asked again in each round, since accepting or losing a client changes it.
                const int client = m_server.client();
                pollfd fds[2] = {{m_server.listener(), POLLIN, 0}, {client, POLLIN, 0}};
                // Without a client only the listener is polled, and revents of the second entry
                // stays 0. The 20 ms limit lets the loop notice m_stop when nothing arrives.
                if (poll(fds, client >= 0 ? 2 : 1, 20) <= 0)
                    continue;
                // POLLHUP is included so that a closed handle is noticed. The client comes before
                // the listener: if a close and the next open arrive in the same round, the device
                // is free again by the time the open is accepted.
                if (client >= 0 && (fds[1].revents & (POLLIN | POLLHUP)))
                    m_server.clientReady();
                if (fds[0].revents & POLLIN)
                    m_server.acceptReady();
            }
        });
    }
    ~ServedSocket()
    {
        // Must come before the join, which would otherwise wait for ever.
        m_stop = true;
        m_thread.join();
    }

private:
    driverside::DeviceServer& m_server;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class DeviceServerTest : public ::testing::Test
{
protected:
    testing_support::TempRuntime runtime;
    EchoBackend backend;
};

TEST_F(DeviceServerTest, AnswersOneHandleAtATimeAndSendsAFailedBlockBackAsItCame)
{
    driverside::DeviceServer server(backend);
    std::string error;
    ASSERT_TRUE(server.listen(platform::DeviceSocketPath(), &error)) << error;
    ServedSocket served(server);

    const platform::DeviceHandle handle = platform::OpenDevice(platform::kDevicePath);
    ASSERT_NE(handle, platform::kInvalidDevice);
    EXPECT_EQ(platform::OpenDevice(platform::kDevicePath), platform::kInvalidDevice) << "share mode 0";

    DriverCommandBlock block;
    block.setCode(CMD_CHANNEL);
    ASSERT_TRUE(platform::DeviceControl(handle, IOCTL_QUERY, block.bytes.data()));
    EXPECT_EQ(block.data()[0], 11);

    block.setCode(CMD_SSID);
    // A mark in the payload, so that a reply block cleared or altered on failure would show in the
    // comparison below.
    block.data()[0] = 0x5a;
    const DriverCommandBlock before = block;
    EXPECT_FALSE(platform::DeviceControl(handle, IOCTL_QUERY, block.bytes.data()));
    EXPECT_EQ(block.bytes, before.bytes);
    platform::CloseDevice(handle);

    // The closed handle frees the device for the next open.
    const platform::DeviceHandle again = platform::OpenDevice(platform::kDevicePath);
    EXPECT_NE(again, platform::kInvalidDevice);
    platform::CloseDevice(again);
}

TEST_F(DeviceServerTest, RefusesOpensWhileTheAdapterIsAway)
{
    driverside::DeviceServer server(backend);
    std::string error;
    ASSERT_TRUE(server.listen(platform::DeviceSocketPath(), &error)) << error;
    ServedSocket served(server);
    // Changed while the server is already listening: presence is asked at each open, so the
    // adapter can come back without a new listen.
    backend.m_present = false;
    EXPECT_EQ(platform::OpenDevice(platform::kDevicePath), platform::kInvalidDevice);
    backend.m_present = true;
    const platform::DeviceHandle handle = platform::OpenDevice(platform::kDevicePath);
    EXPECT_NE(handle, platform::kInvalidDevice);
    platform::CloseDevice(handle);
}

TEST_F(DeviceServerTest, ASecondDriverIsRefusedAndAStaleSocketIsTakenOver)
{
    const std::string path = platform::DeviceSocketPath();
    {
        // The inner block ends the first server before the stale socket is made. The bind below
        // succeeds only if the path is free by then.
        driverside::DeviceServer first(backend);
        std::string error;
        ASSERT_TRUE(first.listen(path, &error)) << error;
        EXPECT_TRUE(driverside::DeviceSocketServed(path));

        EchoBackend other;
        driverside::DeviceServer second(other);
        EXPECT_FALSE(second.listen(path, &error));
        EXPECT_NE(error.find("already served"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }

    // A socket file whose driver is gone: bound, never listened on, closed.
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closing a Unix socket leaves its file behind, so the path exists with nobody to answer on
    // it.
    close(stale);
    EXPECT_FALSE(driverside::DeviceSocketServed(path));

    driverside::DeviceServer server(backend);
    std::string error;
    EXPECT_TRUE(server.listen(path, &error)) << error;
}

} // namespace
