/*
 * Counts the results of one link test and turns the counts into progress and display texts. Begin
 * clears everything, Add takes one result at a time, and the other methods only read, so they can
 * be called at any point between results. Each result counts as either a reply or a timeout, so
 * the lost packets are the results minus the replies.
 */
#include "echo/link_test_statistics.h"

#include <algorithm>

namespace echo {
namespace {

constexpr const char* kLessThanOneMs = "Less than 1 ms";

std::string WithUnit(uint64_t value, const char* blanksAndUnit)
{
    return std::to_string(value) + blanksAndUnit;
}

std::string Percent(uint64_t part, uint64_t whole)
{
    return std::to_string(part * 100 / whole) + "%";
}

} // namespace

void LinkTestStatistics::Begin(uint32_t cyclesTotal, uint32_t packetsPerCycle)
{
    *this = LinkTestStatistics();
    m_cyclesTotal = cyclesTotal;
    m_packetsPerCycle = packetsPerCycle;
}

bool LinkTestStatistics::Add(const EchoResult& result)
{
    ++m_results;
    ++m_packetsInCycle;
    if (result.kind == kEchoReply) {
        ++m_replies;
        m_roundTripSum += result.roundTripMs;
        // The first reply sets both bounds; otherwise the minimum would stay at its initial 0.
        if (m_replies == 1)
            m_minimum = m_maximum = result.roundTripMs;
        m_maximum = std::max(m_maximum, result.roundTripMs);
        m_minimum = std::min(m_minimum, result.roundTripMs);
    } else {
        ++m_timeouts;
    }
    if (m_packetsInCycle != m_packetsPerCycle)
        return false;
    m_packetsInCycle = 0;
    ++m_cyclesCompleted;
    return true;
}

int LinkTestStatistics::Progress() const
{
    // A 64-bit product, as m_cyclesTotal is 64-bit. With 40 packets planned, 5 results give 500 /
    // 40 = 12.
    const uint64_t packets = m_cyclesTotal * m_packetsPerCycle;
    if (packets == 0)
        return 0;
    return static_cast<int>(std::min<uint64_t>(m_results * 100 / packets, 100));
}

LinkTestTexts LinkTestStatistics::RunningTexts() const
{
    return texts(false);
}

LinkTestTexts LinkTestStatistics::FinalTexts() const
{
    return texts(true);
}

LinkTestTexts LinkTestStatistics::texts(bool final) const
{
    const char* ms = final ? "  ms" : " ms";
    const char* packets = final ? "  packets" : " packets";
    LinkTestTexts texts;
    if (m_replies != 0) {
        texts.maximum = WithUnit(m_maximum, ms);
        texts.minimum = m_minimum == 0 ? kLessThanOneMs : WithUnit(m_minimum, ms);
        // Whole milliseconds, rounded down: replies of 1 and 2 ms average 1.
        const uint64_t average = m_roundTripSum / m_replies;
        texts.average = final && average == 0 ? kLessThanOneMs : WithUnit(average, ms);
    }
    // Percent divides by the results, so there is no timeout text before the first one. One
    // timeout in three results shows as 33%.
    if (m_results != 0)
        texts.timeouts = Percent(m_timeouts, m_results);
    texts.sent = WithUnit(m_results, packets);
    texts.received = WithUnit(m_replies, packets);
    // Once the test has ended, a test that counted nothing leaves the lost text as it was.
    if (!final || m_results != 0)
        texts.lost = WithUnit(m_results - m_replies, packets);
    return texts;
}

} // namespace echo
