/*
 * Puts the profile store and the simulated adapter into a known state for a profile sheet test,
 * and reads or writes profile values through the store's own functions.
 */
#include "tests/support/profile_fixture.h"

#include "driver/driver_channel.h"
#include "profiles/profile_store.h"

namespace testing_support {

ProfileWorld::ProfileWorld(int region) : m_fixture(region >= 0)
{
    state.record.Channel = 9;
    if (region >= 0) {
        // The order matters: the simulator must be up before it takes the region, and the driver
        // is reopened last. The chain stops at the first failure and leaves ready() false.
        m_ready = m_fixture.sim()->ready() && Sim({"set", "region", std::to_string(region)}).exitCode == 0 &&
                  driver::ReopenAdapter();
    }
}

ProfileWorld::~ProfileWorld()
{
    // The body runs before m_fixture is destroyed, so the adapter is closed while the simulator
    // still runs.
    driver::CloseAdapter();
}

std::string StoredText(const std::string& section, const char* value)
{
    return profiles::GetProfileString(section, value, "<none>");
}

int StoredInt(const std::string& section, const char* value)
{
    return profiles::GetProfileInt(section, value, -999);
}

void CommitProfile(const std::string& name, const std::vector<std::pair<std::string, int>>& numbers,
                   const std::vector<std::pair<std::string, std::string>>& texts)
{
    const std::string section = profiles::ProfileSection(name);
    for (const auto& [value, number] : numbers)
        profiles::WriteProfileInt(section, value, number);
    for (const auto& [value, text] : texts)
        profiles::WriteProfileString(section, value, text.c_str());
    // The section is filled before it becomes the current profile.
    profiles::WriteProfileInt(section, "valid", 1);
    profiles::WriteProfileString("Profile", "CurrentProfile", name.c_str());
}

} // namespace testing_support
