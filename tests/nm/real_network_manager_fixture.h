#pragma once
// One real NetworkManager for all the tests of a file: started before the first, stopped after the last
// (NetworkManager takes a moment to start; a test file is one ctest test). Where no namespaces can be made
// the tests are skipped, saying why.

#include "tests/nm/real_network_manager.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class RealNetworkManagerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_daemon = std::make_unique<RealNetworkManager>(); }
    static void TearDownTestSuite() { s_daemon.reset(); }
    void SetUp() override
    {
        if (!s_daemon->unavailable().empty())
            GTEST_SKIP() << s_daemon->unavailable();
        ASSERT_TRUE(s_daemon->ok()) << "NetworkManager did not start:\n" << s_daemon->diagnostics();
    }
    static const RealNetworkManager& daemon() { return *s_daemon; }

private:
    static inline std::unique_ptr<RealNetworkManager> s_daemon;
};

} // namespace testing_support
