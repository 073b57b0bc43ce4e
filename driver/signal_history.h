#pragma once
// The last minutes of link quality and signal strength: one sample per status decoding, in percent, with
// gaps where there was no adapter or no link, kept in a ring of fixed size.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace driver {

struct SignalSample
{
    int64_t timeMs = 0;
    // False for a gap: no adapter, or no link. The percentages then mean nothing.
    bool linked = false;
    int linkQuality = 0;
    int signal = 0;
};

enum class SignalLine {
    LinkQuality,
    Signal,
};

// One line over the window: its value at the newest sample (none when that is a gap), its lowest and highest.
struct SignalRange
{
    std::optional<int> current;
    int lowest = 0;
    int highest = 0;
};

class SignalHistory final
{
public:
    static constexpr int64_t kWindowMs = int64_t{5} * 60 * 1000;
    // Room for one sample a second over the window: twice what one sample per decoding needs.
    static constexpr size_t kCapacity = 300;

    // Times come from a steady clock, in milliseconds; percentages are kept within 0..100.
    void add(int64_t timeMs, int linkQuality, int signal);
    void addGap(int64_t timeMs);
    void clear();

    // The samples of the window that ends at nowMs, oldest first.
    std::vector<SignalSample> window(int64_t nowMs) const;
    // Calls visit with each sample of that window, oldest first, where they are kept.
    template <class Visit> void forEach(int64_t nowMs, Visit&& visit) const
    {
        // From the window's oldest sample on: at most two stretches of the ring, each walked in order.
        size_t left = inWindow(nowMs);
        size_t at = (m_next + kCapacity - left) % kCapacity;
        while (left > 0) {
            const size_t end = std::min(kCapacity, at + left);
            for (size_t index = at; index < end; ++index)
                visit(m_ring[index]);
            left -= end - at;
            at = 0;
        }
    }
    // Nothing when the window holds no linked sample.
    std::optional<SignalRange> range(SignalLine line, int64_t nowMs) const;
    size_t size() const { return m_count; }

private:
    void push(const SignalSample& sample);
    // How many of the newest samples fall in the window that ends at nowMs.
    size_t inWindow(int64_t nowMs) const;
    // The stored sample `age` places before the newest (0 is the newest).
    const SignalSample& back(size_t age) const { return m_ring[(m_next + kCapacity - 1 - age) % kCapacity]; }

    std::array<SignalSample, kCapacity> m_ring{};
    size_t m_next = 0;
    size_t m_count = 0;
};

} // namespace driver
