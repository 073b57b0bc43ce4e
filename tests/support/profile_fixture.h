#pragma once
// The world of a profile sheet test: fresh hives, the test's own shared state and, when a region is given,
// the simulated adapter answering the region query with it; and reading and committing store values.

#include "gui/sheet_state.h"
#include "tests/support/sheet_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class ProfileWorld final
{
public:
    // Without a region (negative) there is no adapter and the region query fails.
    explicit ProfileWorld(int region = -1);
    ~ProfileWorld();
    ProfileWorld(const ProfileWorld&) = delete;
    ProfileWorld& operator=(const ProfileWorld&) = delete;

    // The adapter answers, with the region asked for.
    bool ready() const { return m_ready; }
    // The texts of the message boxes shown so far.
    const QStringList& messages() const { return m_fixture.messages; }

    // The record's channel is 9, so that a channel taken from it shows.
    gui::SheetState state;

private:
    SheetFixture m_fixture;
    bool m_ready = true;
};

// Store values for checks: a missing text reads as "<none>", a missing number as -999.
std::string StoredText(const std::string& section, const char* value);
int StoredInt(const std::string& section, const char* value);
// A committed profile with these values, made the current one.
void CommitProfile(const std::string& name, const std::vector<std::pair<std::string, int>>& numbers,
                   const std::vector<std::pair<std::string, std::string>>& texts = {});

} // namespace testing_support
