/*
 * Serves the graph from the referenced history, which must outlive the model. Times passed in must
 * come from Clock, the clock the samples are stamped with.
 */
#include "gui/signal_history_model.h"

#include <chrono>

int64_t SignalHistoryModel::Clock()
{
    // A steady clock never steps back when the system time is changed, so samples stay in order.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SignalHistoryModel::samples(int64_t nowMs, std::vector<framework::GraphSample>& into) const
{
    into.clear();
    into.reserve(m_history.size());
    m_history.forEach(nowMs, [&into](const driver::SignalSample& sample) {
        framework::GraphSample& point = into.emplace_back();
        point.timeMs = sample.timeMs;
        point.present = sample.linked;
        point.values[0] = sample.linkQuality;
        point.values[1] = sample.signal;
    });
}

std::optional<framework::GraphSummary> SignalHistoryModel::summary(int line, int64_t nowMs) const
{
    const auto range =
        m_history.range(line == 0 ? driver::SignalLine::LinkQuality : driver::SignalLine::Signal, nowMs);
    if (!range)
        return std::nullopt;
    return framework::GraphSummary{range->current, range->lowest, range->highest};
}
