/*
 * Checks the form of a WPA key text by length and character range alone.
 */
#include "driver/wpa_passphrase.h"

#include <algorithm>

namespace driver {

bool WpaPassphraseIsPsk(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
           });
}

bool WpaPassphraseValid(std::string_view text)
{
    if (WpaPassphraseIsPsk(text))
        return true;
    // The upper bound also rejects bytes from 0x80 up where char is unsigned; where it is signed
    // they are negative and fail the lower one.
    return text.size() >= 8 && text.size() <= 63 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

} // namespace driver
