#pragma once
// The rules of WPA-Personal profiles: the passphrase a profile may hold, the names of the modes, and the mode
// a network of the Site Survey asks for.

#include "driver/driver_commands.h"

#include <optional>
#include <string>
#include <string_view>

namespace profiles {

using driver::WpaMode;

// A passphrase is 8 to 63 printable ASCII characters (space to tilde), or exactly 64 hexadecimal digits, the
// pre-shared key itself; the drivers hand on what this rule accepts. The longest text a field takes is 64.
constexpr int kMaxPassphraseText = 64;
bool PassphraseValid(std::string_view text);
// Whether the text is the 64-digit key rather than a passphrase.
bool PassphraseIsPsk(std::string_view text);
// What the Security page says about a passphrase that is not valid.
std::string PassphraseFaultMessage();

// The mode a stored "WpaMode" number names, or None for any number that names no mode.
WpaMode WpaModeFromNumber(int number);
// The mode's name as the Security page's "Encryption Mode" list shows it: "WPA2-Personal", "WPA3-Personal",
// "WPA2/WPA3-Personal"; "WEP" for None.
const char* WpaModeName(WpaMode mode);

// The mode a profile made from a survey pick takes, by the network's security text: "WPA2-PSK" WPA2-Personal,
// "WPA3-SAE" WPA3-Personal, "WPA2/WPA3" WPA2/WPA3-Personal; nothing for "None", "WEP" and "WPA-PSK(TKIP)"
// (WPA with TKIP only is not supported: such a pick starts with encryption off, as it always did).
std::optional<WpaMode> WpaModeForSurveySecurity(std::string_view securityText);

} // namespace profiles
