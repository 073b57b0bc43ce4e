#pragma once
// The Status page's signal history as its graph reads it: link quality and signal strength of the last five
// minutes, from the ring the status poll fills.

#include "driver/signal_history.h"
#include "framework/graph.h"

class SignalHistoryModel final : public framework::GraphModel
{
public:
    // Milliseconds of the steady clock the samples are stamped with.
    static int64_t Clock();

    explicit SignalHistoryModel(const driver::SignalHistory& history) : m_history(history) {}

    int64_t now() const override { return Clock(); }
    void samples(int64_t nowMs, std::vector<framework::GraphSample>& into) const override;
    std::optional<framework::GraphSummary> summary(int line, int64_t nowMs) const override;

private:
    const driver::SignalHistory& m_history;
};
