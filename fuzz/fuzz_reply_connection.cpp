// The connection replies: the state code and its text, the joined cell's BSSID, the WEP key error flag, and
// the tray state they make together.

#include "driver/decoders.h"
#include "driver/poll_decisions.h"
#include "driver/status_logic.h"
#include "fuzz/fuzz_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const driver::DriverCommandBlock reply = fuzz::BlockFrom(data, size);
    const uint16_t state = reply.u16(0);
    const auto text = driver::ConnectionStateText(state);
    fuzz::Require(!text || !text->empty());
    fuzz::Require(state != driver::kConnected || text.has_value());
    const std::string bssid = driver::MacText(reply.data() + 8);
    fuzz::Require(bssid.size() == 17);
    const bool keyError = reply.data()[16] != 0;
    const driver::TrayState tray = driver::TrayStateFor(state, keyError, reply.u16(18));
    fuzz::Require(tray == driver::TrayState::Connected || tray == driver::TrayState::NotConnected ||
                  tray == driver::TrayState::WepKeyError);
    fuzz::Require((tray == driver::TrayState::NotConnected) == (state != driver::kConnected));
    return 0;
}
