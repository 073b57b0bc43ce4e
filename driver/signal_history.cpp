/*
 * Stores samples in a ring and answers questions about the recent window without moving or
 * deleting old ones. Each add or gap goes through push, which overwrites the oldest sample once
 * the ring is full. Readers first work out how many of the newest samples are inside the window,
 * which relies on samples being added in time order.
 */
#include "driver/signal_history.h"

#include <algorithm>

namespace driver {
namespace {

int Percent(int value)
{
    return std::clamp(value, 0, 100);
}

int ValueOf(const SignalSample& sample, SignalLine line)
{
    return line == SignalLine::LinkQuality ? sample.linkQuality : sample.signal;
}

} // namespace

void SignalHistory::add(int64_t timeMs, int linkQuality, int signal)
{
    push(SignalSample{timeMs, true, Percent(linkQuality), Percent(signal)});
}

void SignalHistory::addGap(int64_t timeMs)
{
    push(SignalSample{timeMs, false, 0, 0});
}

void SignalHistory::clear()
{
    // The slots keep their old samples, but a count of zero puts them out of reach.
    m_next = 0;
    m_count = 0;
}

void SignalHistory::push(const SignalSample& sample)
{
    m_ring[m_next] = sample;
    // m_next is the slot to write next, so the newest sample lies just before it; after slot 299
    // it returns to 0.
    m_next = (m_next + 1) % kCapacity;
    m_count = std::min(m_count + 1, kCapacity);
}

size_t SignalHistory::inWindow(int64_t nowMs) const
{
    // Times never go back: the samples in the window are the newest ones, found by halving.
    size_t inside = 0;
    size_t outside = m_count;
    // Ages below inside are known to be in the window, ages from outside on are known to be out of
    // it. The loop ends when the two meet, at 0 for an empty ring.
    while (inside < outside) {
        const size_t middle = inside + (outside - inside) / 2;
        // The bound is strict: a sample exactly kWindowMs old is already out.
        if (back(middle).timeMs > nowMs - kWindowMs)
            inside = middle + 1;
        else
            outside = middle;
    }
    return inside;
}

std::vector<SignalSample> SignalHistory::window(int64_t nowMs) const
{
    std::vector<SignalSample> samples;
    samples.reserve(inWindow(nowMs));
    forEach(nowMs, [&samples](const SignalSample& sample) { samples.push_back(sample); });
    return samples;
}

std::optional<SignalRange> SignalHistory::range(SignalLine line, int64_t nowMs) const
{
    std::optional<SignalRange> range;
    for (size_t age = 0; age < m_count && back(age).timeMs > nowMs - kWindowMs; ++age) {
        const SignalSample& sample = back(age);
        // Gaps are skipped so that their zeros do not pull the lowest value down.
        if (!sample.linked)
            continue;
        const int value = ValueOf(sample, line);
        if (!range) {
            range = SignalRange{std::nullopt, value, value};
            // current is set only if the newest sample itself is linked; after a gap, an older
            // value gives just the lowest and highest.
            if (age == 0)
                range->current = value;
        }
        range->lowest = std::min(range->lowest, value);
        range->highest = std::max(range->highest, value);
    }
    return range;
}

} // namespace driver
