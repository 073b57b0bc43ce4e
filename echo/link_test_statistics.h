#pragma once
// What the Link Test page counts in one test, its progress, and the statistics texts in their running and
// final forms. The counts are 64-bit: a continuous test may run 864000 cycles of 100 packets, and
// results x 100 passes 32 bits after 43 million results.

#include "echo/echo_sink.h"

#include <cstdint>
#include <optional>
#include <string>

namespace echo {

// The statistics texts. The three times are empty while no reply has been counted: a round trip that was
// never measured shows no time. A text that is not there leaves the text shown as it is.
struct LinkTestTexts
{
    std::string minimum;
    std::string maximum;
    std::string average;
    std::optional<std::string> timeouts;
    std::string sent;
    std::string received;
    std::optional<std::string> lost;
};

class LinkTestStatistics final
{
public:
    // A test of cyclesTotal cycles of packetsPerCycle packets; every count starts at 0.
    void Begin(uint32_t cyclesTotal, uint32_t packetsPerCycle);
    // Counts one packet's result; true when it completes a cycle.
    bool Add(const EchoResult& result);

    uint64_t Results() const { return m_results; }
    uint64_t CyclesCompleted() const { return m_cyclesCompleted; }
    // The results so far as a share of the test's packets, 0 to 100.
    int Progress() const;
    // While the test runs: one blank before the unit, an average of 0 ms as "0 ms".
    LinkTestTexts RunningTexts() const;
    // Once it has ended: two blanks before the unit, an average of 0 ms as "Less than 1 ms".
    LinkTestTexts FinalTexts() const;

private:
    LinkTestTexts texts(bool final) const;

    uint64_t m_cyclesTotal = 0;
    uint32_t m_packetsPerCycle = 0;
    uint64_t m_results = 0;
    uint64_t m_replies = 0;
    uint64_t m_timeouts = 0;
    uint64_t m_roundTripSum = 0;
    uint32_t m_minimum = 0;
    uint32_t m_maximum = 0;
    uint32_t m_packetsInCycle = 0;
    uint64_t m_cyclesCompleted = 0;
};

} // namespace echo
