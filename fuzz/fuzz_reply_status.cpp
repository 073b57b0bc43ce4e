// The status replies the poll decodes every tick: network type, rate, channel, radio state, and the
// link-quality and signal samples through the ring and the tables to the percentages shown.

#include "driver/decoders.h"
#include "driver/status_logic.h"
#include "fuzz/fuzz_block.h"

#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::set<std::string> kRates{"1 Mbps",   "2 Mbps",  "1/2 Mbps",
                                              "5.5 Mbps", "11 Mbps", "AutoRate"};
    const driver::DriverCommandBlock reply = fuzz::BlockFrom(data, size);
    fuzz::Require(kRates.count(driver::RateText(reply.u16(0))) == 1);

    // The same bytes as a series of link-quality replies, one sample pair per four bytes of the block.
    driver::LinkQualityRing ring;
    for (size_t at = 0; at + 4 < size && at + 4 < driver::kBlockDataSize; at += 4) {
        const int average = ring.add(reply.data()[at]);
        fuzz::Require(average >= 32 && average <= 176);
        const int signal = reply.data()[at + 4];
        const int quality = driver::LinkQualityPercent(average, signal);
        fuzz::Require(quality >= 0 && quality <= 100);
        const int64_t percent = driver::SignalPercent(signal);
        fuzz::Require(percent >= 10 && percent <= 255);
    }
    return 0;
}
