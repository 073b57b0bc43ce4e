// The real k9172sim daemon: device socket, share mode, plug and unplug, the log, the machine hive.

#include "driver/command_block.h"
#include "driver/driver_commands.h"
#include "driverside/control_channel.h"
#include "platform/byte_order.h"
#include "platform/device_channel.h"
#include "platform/device_enum.h"
#include "platform/registry.h"
#include "sim/daemon.h"
#include "sim/device_registration.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

namespace {

using namespace driver;
using nlohmann::json;
using testing_support::Sim;
using testing_support::SimProcess;

// Runs the simulator daemon and checks it from outside along two paths: driver blocks sent through
// the platform's device calls, and control commands run with Sim, judged by exit code and output.
// The fixture gives each test its own runtime directory, and a test goes on only once its
// SimProcess reports ready. Registry values meant for startup have to be written before that
// process is created. The state is read back by running the status command and parsing its output,
// which throws if the command printed no JSON.
json Status()
{
    return json::parse(Sim({"status"}).out);
}

bool Present()
{
    // Asks the device enumeration and not the daemon, so it also works when no simulator is
    // running.
    return !platform::GetPresentDevices().instanceKeys.empty();
}

class SimDaemonTest : public ::testing::Test
{
protected:
    // As a fixture member this is set up before the test body and outlives the SimProcess declared
    // in it, so the daemon stops before its directory goes.
    testing_support::TempRuntime runtime;
};

TEST_F(SimDaemonTest, ServesOneHandleAtATimeAndLogsEveryExchange)
{
    SimProcess sim;
    ASSERT_TRUE(sim.ready());
    const platform::DeviceHandle handle = platform::OpenDevice(platform::kDevicePath);
    ASSERT_NE(handle, platform::kInvalidDevice);
    EXPECT_EQ(platform::OpenDevice(platform::kDevicePath), platform::kInvalidDevice) << "share mode 0";

    DriverCommandBlock block;
    block.setCode(CMD_SSID);
    block.setLength(8);
    // Eight bytes are the seven letters of "Orchard" and the literal's own NUL, matching the
    // length set above and the final 00 in the logged data.
    std::memcpy(block.data(), "Orchard", 8);
    ASSERT_TRUE(platform::DeviceControl(handle, IOCTL_SET, block.bytes.data()));
    block.setCode(0xF999);
    EXPECT_FALSE(platform::DeviceControl(handle, IOCTL_QUERY, block.bytes.data()));
    platform::CloseDevice(handle);

    const auto lines = testing_support::SimLog();
    // The five lines are the open, the refused second open, the set, the failed query and the
    // close.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["event"], "open");
    EXPECT_EQ(lines[1]["event"], "refused");
    // The sequence starts at 1 and counts events as well as exchanges: the open and the refusal
    // took 1 and 2, so the first exchange is 3.
    EXPECT_EQ(lines[2], (json{{"seq", 3},
                              {"ioctl", "SET"},
                              {"control", "0x222008"},
                              {"code", "0xf210"},
                              {"name", "CMD_SSID"},
                              {"length", 8},
                              {"data", "4f72636861726400"},
                              {"ok", true}}));
    EXPECT_EQ(lines[3]["name"], "unknown");
    EXPECT_EQ(lines[3]["ok"], false);
    EXPECT_EQ(lines[4]["event"], "close");
    EXPECT_EQ(sim.stop(), 0);
}

// Keys and passphrases never show in the log or the status; `log --show-secrets` shows what was received.
TEST_F(SimDaemonTest, KeysAndPassphrasesAreLoggedHidden)
{
    SimProcess sim({"--world", testing_support::WpaWorldPath()});
    ASSERT_TRUE(sim.ready());
    const platform::DeviceHandle handle = platform::OpenDevice(platform::kDevicePath);
    ASSERT_NE(handle, platform::kInvalidDevice);
    DriverCommandBlock block;
    auto setBytes = [&](uint32_t code, const std::string& bytes) {
        block.setCode(code);
        block.setLength(static_cast<uint32_t>(bytes.size() + 1));
        // c_str supplies the NUL, so text and terminator are copied in one go.
        std::memcpy(block.data(), bytes.c_str(), bytes.size() + 1);
        return platform::DeviceControl(handle, IOCTL_SET, block.bytes.data());
    };
    const std::string passphrase = "keepers of the light";
    ASSERT_TRUE(setBytes(CMD_SSID, "Lighthouse"));
    ASSERT_TRUE(setBytes(CMD_WEP_KEY1, "Q7wX2"));
    block.setCode(CMD_WPA_MODE);
    block.setLength(2);
    block.setU16(0, static_cast<uint16_t>(WpaMode::Wpa2Personal));
    ASSERT_TRUE(platform::DeviceControl(handle, IOCTL_SET, block.bytes.data()));
    ASSERT_TRUE(setBytes(CMD_WPA_PASSPHRASE, passphrase));
    // Only the code changes, so the passphrase just sent is still in the block's data. The log
    // therefore has to hide the data of this command too, although it carries no secret of its
    // own.
    block.setCode(CMD_APPLY);
    ASSERT_TRUE(platform::DeviceControl(handle, IOCTL_SET, block.bytes.data()));
    platform::CloseDevice(handle);
    // The daemon runs on real time, so the join has to be waited for.
    ASSERT_TRUE(testing_support::WaitUntil([] { return Status()["connection_state"] == 15; }));
    EXPECT_EQ(Status()["ssid"], "Lighthouse");
    EXPECT_EQ(Status()["wep_key_error"], false) << "the passphrase fits";

    // The hexadecimal form of "Q7wX2". Log data is printed in hex, so a search for the plain text
    // alone would miss a leaked key.
    const std::string keyHex = "5137775832";
    const std::string passphraseHex =
        platform::ToHex(reinterpret_cast<const uint8_t*>(passphrase.data()), passphrase.size());
    for (const std::string& shown : {Sim({"log"}).out, Sim({"status"}).out}) {
        for (const std::string& secret : {keyHex, passphraseHex, std::string("Q7wX2"), passphrase})
            EXPECT_EQ(shown.find(secret), std::string::npos) << shown;
    }
    int hidden = 0;
    // Open and close entries carry no data field; the empty default lets them count as not hidden.
    for (const json& entry : testing_support::SimLog())
        hidden += entry.value("data", "") == "<hidden>" ? 1 : 0;
    EXPECT_EQ(hidden, 3) << "the key, the passphrase, and CMD_APPLY in the block the passphrase left";
    const std::string revealed = Sim({"log", "--show-secrets"}).out;
    // The added 00 is the terminator, so the match shows that the bytes are logged exactly as
    // received.
    EXPECT_NE(revealed.find(keyHex + "00"), std::string::npos) << revealed;
    EXPECT_NE(revealed.find(passphraseHex + "00"), std::string::npos) << revealed;
    EXPECT_EQ(sim.stop(), 0);
}

TEST_F(SimDaemonTest, UnplugClosesTheHandleAndRefusesUntilPlug)
{
    SimProcess sim;
    ASSERT_TRUE(sim.ready());
    EXPECT_TRUE(Present());
    const platform::DeviceHandle handle = platform::OpenDevice(platform::kDevicePath);
    ASSERT_NE(handle, platform::kInvalidDevice);

    ASSERT_EQ(Sim({"unplug"}).exitCode, 0);
    DriverCommandBlock block;
    block.setCode(CMD_CONNECTION_STATE);
    // The handle was opened before the unplug, and its requests must fail from then on, not just
    // new opens.
    EXPECT_FALSE(platform::DeviceControl(handle, IOCTL_QUERY, block.bytes.data()));
    // The test still owns the handle after the unplug and has to close it.
    platform::CloseDevice(handle);
    EXPECT_EQ(platform::OpenDevice(platform::kDevicePath), platform::kInvalidDevice);
    EXPECT_FALSE(Present());
    EXPECT_EQ(Status()["plugged"], false);

    ASSERT_EQ(Sim({"plug"}).exitCode, 0);
    EXPECT_TRUE(Present());
    // The old handle does not come back with the plug; a new one is opened.
    const platform::DeviceHandle again = platform::OpenDevice(platform::kDevicePath);
    EXPECT_NE(again, platform::kInvalidDevice);
    platform::CloseDevice(again);
}

TEST_F(SimDaemonTest, RegistersTheDeviceAndJoinsWithTheStartupParameters)
{
    auto& hive = platform::GetHive(platform::RootKey::LocalMachine);
    const std::string classKey = std::string(sim::kClassRoot) + sim::DriverKeyName();
    // The key is created and filled before the daemon starts, because the daemon takes its first
    // profile from these values.
    ASSERT_EQ(hive.createKey(classKey), platform::RegResult::Ok);
    hive.setValue(classKey, "SSID", platform::RegType::Sz, "Orchard", 7);
    hive.setValue(classKey, "NetworkType", platform::RegType::Sz, "1", 1);

    SimProcess sim;
    ASSERT_TRUE(sim.ready());
    const auto devices = platform::GetPresentDevices();
    ASSERT_EQ(devices.instanceKeys.size(), 1u);
    const auto driver = hive.readValue(devices.instanceKeys[0], "Driver");
    ASSERT_TRUE(driver);
    // The count of 44 is 38 characters of braced GUID, a backslash, four digits and the NUL.
    // Without it the comparison would stop before the NUL that the registry value holds.
    EXPECT_EQ(std::string(driver->data.begin(), driver->data.end()),
              std::string("{4D36E972-E325-11CE-BFC1-08002BE10318}\\0001\0", 44));
    EXPECT_TRUE(hive.readValue(classKey, "NetCfgInstanceId"));

    json status = json::object();
    // The empty object yields the default 0, so the loop runs at least once. It allows 50 waits of
    // 100 ms, about five seconds, before the checks below fail.
    for (int i = 0; i < 50 && status.value("connection_state", 0) != 15; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = Status();
    }
    EXPECT_EQ(status["connection_state"], 15);
    EXPECT_EQ(status["ssid"], "Orchard");
    EXPECT_EQ(status["bssid"], "00:50:18:2a:11:01");
    EXPECT_EQ(status["region"], 1);

    EXPECT_EQ(sim.stop(), 0);
    // Stopping has to undo the registration and remove the device socket, or clients would go on
    // finding a device that nobody serves.
    EXPECT_FALSE(Present()) << "a stopped driver's device is gone";
    EXPECT_FALSE(std::filesystem::exists(runtime.runtimeDir() + "/K9172Wlan"));
}

TEST_F(SimDaemonTest, ControlCommandsCheckTheirInput)
{
    // Has to run before the SimProcess below exists, as it checks the answer given when there is
    // no daemon.
    EXPECT_EQ(Sim({"status"}).exitCode, 1) << "no daemon";
    EXPECT_NE(Sim({"status"}).err.find("no simulator is running"), std::string::npos);

    SimProcess sim;
    ASSERT_TRUE(sim.ready());
    const struct
    {
        std::vector<std::string> args;
        int exitCode;
    } rows[] = {
        {{"set", "region", "5"}, 0},
        {{"set", "region", "x"}, 1},
        {{"set", "zc-flags", "0x4000"}, 0},
        {{"network", "add", R"({"bssid": "00:50:18:00:00:09", "ssid": "New", "kind": "AP", "channel": 2,
           "privacy": false, "wpa": false, "signal": 30, "link_quality": 60})"},
         0},
        {{"network", "add", R"({"bssid": "nope"})"}, 1},
        {{"network", "remove", "00:50:18:00:00:09"}, 0},
        {{"network", "remove", "00:50:18:00:00:09"}, 1},
        {{"dance"}, 1},
    };
    // The order of the rows matters, as all of them talk to one daemon: the first remove works
    // only after the add, and the second fails because the network is already gone.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.args[0]);
        const auto result = Sim(row.args);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.err;
        if (row.exitCode != 0) {
            EXPECT_FALSE(result.err.empty());
        }
    }
    // The refused "x" came after the accepted 5, so this also shows that a bad value leaves the
    // setting alone.
    EXPECT_EQ(Status()["region"], 5);
    std::string error;
    // The world file is loaded here only to work out the instance id that names the key holding
    // the flags.
    const auto demo = sim::LoadWorld(testing_support::DemoWorldPath(), &error);
    ASSERT_TRUE(demo) << error;
    auto flags =
        platform::GetHive(platform::RootKey::LocalMachine)
            .readValue(std::string(sim::kZeroConfigRoot) + sim::NetCfgInstanceId(*demo), "ControlFlags");
    ASSERT_TRUE(flags) << "zc-flags writes the Zero Configuration key";
    // The value 0x4000 is stored as four bytes, lowest first: 00 40 00 00.
    EXPECT_EQ(flags->data, (std::vector<uint8_t>{0x00, 0x40, 0x00, 0x00}));
}

// No control request ends the daemon: a status while it is joined to a name that is not UTF-8, and requests
// whose fields have the wrong types, are answered, and the adapter and the control socket serve on.
TEST_F(SimDaemonTest, EveryControlRequestIsAnsweredAndTheDaemonServesOn)
{
    auto& hive = platform::GetHive(platform::RootKey::LocalMachine);
    const std::string classKey = std::string(sim::kClassRoot) + sim::DriverKeyName();
    ASSERT_EQ(hive.createKey(classKey), platform::RegResult::Ok);
    // The length of 4 leaves out the NUL; the last byte, 0xe8, does not form valid UTF-8 on its
    // own.
    hive.setValue(classKey, "SSID", platform::RegType::Sz, "Caf\xe8", 4);
    hive.setValue(classKey, "NetworkType", platform::RegType::Sz, "0", 1);

    SimProcess sim;
    ASSERT_TRUE(sim.ready());
    testing_support::CommandResult status;
    ASSERT_TRUE(testing_support::WaitUntil([&] {
        status = Sim({"status"});
        // A failing status ends the wait as well, and it is tested first so that its output is
        // never parsed. The next check then reports the error text.
        return status.exitCode != 0 || json::parse(status.out)["connection_state"] == 15;
    }));
    ASSERT_EQ(status.exitCode, 0) << status.err;
    EXPECT_EQ(json::parse(status.out)["ssid"], "Caf\uFFFD");
    EXPECT_EQ(json::parse(status.out)["ssid_hex"], "436166e8");

    // Each request is valid JSON with one field of the wrong type: a number as command, a text as
    // count, an array as name and a boolean as network.
    const json requests[] = {
        {{"cmd", 5}},
        {{"cmd", "fail"}, {"name", "CMD_SSID"}, {"count", "many"}},
        {{"cmd", "set"}, {"name", {1, 2}}},
        {{"cmd", "network-add"}, {"network", false}},
    };
    for (const json& request : requests) {
        SCOPED_TRACE(request.dump());
        EXPECT_EQ(driverside::SendControl("test", sim::ControlSocketPath(), request, "gone"), 1);
        // Asked after every request, so that the one which ended the daemon would be named by the
        // trace.
        EXPECT_EQ(Sim({"status"}).exitCode, 0) << "the daemon serves on";
    }
    EXPECT_EQ(Sim({"log"}).exitCode, 0);
    const platform::DeviceHandle handle = platform::OpenDevice(platform::kDevicePath);
    EXPECT_NE(handle, platform::kInvalidDevice);
    platform::CloseDevice(handle);
    EXPECT_EQ(sim.stop(), 0);
}

TEST_F(SimDaemonTest, RefusesToStartWhileAnotherDriverServesTheDevice)
{
    SimProcess sim;
    ASSERT_TRUE(sim.ready());
    const auto second = Sim({"run", "--world", testing_support::DemoWorldPath()});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("already served"), std::string::npos) << second.err;
    // Exactly one newline means that the refusal is a single line of text.
    EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
    EXPECT_EQ(Status()["plugged"], true) << "the running simulator carries on";
}

TEST_F(SimDaemonTest, MalformedWorldIsRefused)
{
    // The file parses as JSON but holds nothing besides the address, and the error has to name a
    // field that is absent.
    testing_support::WriteFile(runtime.root() + "/bad.json", R"({"mac": "00:0a:91:72:a0:01"})");
    const auto result = Sim({"run", "--world", runtime.root() + "/bad.json"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("driver_version"), std::string::npos) << result.err;
}

} // namespace
