#pragma once
// One test's world for k9172nm: fresh hives and runtime folder, the NetworkManager stand-in on its private
// bus, k9172nm running against it, and the adapter handle opened through the utility's own channel code.

#include "driver/command_block.h"
#include "driver/driver_channel.h"
#include "tests/nm/nm_driver_process.h"
#include "tests/nm/nm_stand_in.h"
#include "tests/support/temp_runtime.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

class NmFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(nm.ok()) << "the NetworkManager stand-in did not start:\n" << nm.diagnostics();
        k9172nm = std::make_unique<NmDriverProcess>(driverArguments());
        ASSERT_TRUE(k9172nm->waitForAdapter()) << "k9172nm serves no adapter:\n" << k9172nm->output();
        ASSERT_TRUE(driver::ReopenAdapter());
    }
    void TearDown() override
    {
        driver::CloseAdapter();
        if (k9172nm) {
            EXPECT_TRUE(k9172nm->running()) << "k9172nm ended during the test:\n" << k9172nm->output();
        }
    }
    virtual std::vector<std::string> driverArguments() const { return {}; }

    // A query through the adapter handle, as the poll makes it; nothing when the exchange fails.
    static std::optional<driver::DriverCommandBlock> Ask(uint32_t code, uint32_t length = 0)
    {
        driver::DriverCommandBlock block;
        if (!(length ? driver::Query(block, code, length) : driver::Query(block, code)))
            return std::nullopt;
        return block;
    }
    // One byte of a reply; -1 when the exchange fails.
    static int AskByte(uint32_t code, uint32_t offset, uint32_t length = 0)
    {
        const auto reply = Ask(code, length);
        return reply ? reply->data()[offset] : -1;
    }
    static std::optional<uint16_t> AskU16(uint32_t code)
    {
        const auto reply = Ask(code);
        return reply ? std::optional<uint16_t>(reply->u16(0)) : std::nullopt;
    }
    // Waits until the command's 16-bit reply is the value (the cache follows NetworkManager's signals).
    static bool Becomes(uint32_t code, uint16_t value, int timeoutMs = 6000)
    {
        return WaitUntil([&] { return AskU16(code) == value; }, timeoutMs);
    }
    // Everything k9172nm said: what it printed and its status.
    std::string Said() const { return k9172nm->output() + Nm({"status"}).out; }

    TempRuntime runtime;
    NmStandIn nm;
    std::unique_ptr<NmDriverProcess> k9172nm;
};

} // namespace testing_support
