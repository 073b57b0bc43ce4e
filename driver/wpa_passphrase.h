#pragma once
// The one rule of a WPA-Personal passphrase, for the profile pages and for every driver that hands it on.

#include <string_view>

namespace driver {

// 8 to 63 printable ASCII characters (space to tilde), or exactly 64 hexadecimal digits: the pre-shared key
// itself.
bool WpaPassphraseValid(std::string_view text);
// Whether the text is the 64-digit key rather than a passphrase.
bool WpaPassphraseIsPsk(std::string_view text);

} // namespace driver
