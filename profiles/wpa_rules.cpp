/*
 * Translates WPA modes between stored numbers, list names and survey security texts, and passes
 * passphrase checks on to the driver module, so that both apply one rule. The functions keep no
 * state and read no profile.
 */
#include "profiles/wpa_rules.h"

#include "driver/survey_network.h"
#include "driver/wpa_passphrase.h"

namespace profiles {

bool PassphraseIsPsk(std::string_view text)
{
    return driver::WpaPassphraseIsPsk(text);
}

bool PassphraseValid(std::string_view text)
{
    return driver::WpaPassphraseValid(text);
}

std::string PassphraseFaultMessage()
{
    return "Please input 8 to 63 ASCII characters or 64 hexadecimal digits.";
}

WpaMode WpaModeFromNumber(int number)
{
    // The check comes before the cast, so that -1 or kWpaModeChoices itself turns into None
    // instead of an enum value without a name.
    return number > 0 && number < driver::kWpaModeChoices ? static_cast<WpaMode>(number) : WpaMode::None;
}

const char* WpaModeName(WpaMode mode)
{
    switch (mode) {
    case WpaMode::Wpa2Personal:
        return "WPA2-Personal";
    case WpaMode::Wpa3Personal:
        return "WPA3-Personal";
    case WpaMode::Wpa2Wpa3Personal:
        return "WPA2/WPA3-Personal";
    // Leaves the switch to share the final return with any value outside the enum.
    case WpaMode::None:
        break;
    }
    return "WEP";
}

std::optional<WpaMode> WpaModeForSurveySecurity(std::string_view securityText)
{
    if (securityText == driver::kSecurityWpa2Psk)
        return WpaMode::Wpa2Personal;
    if (securityText == driver::kSecurityWpa3Sae)
        return WpaMode::Wpa3Personal;
    if (securityText == driver::kSecurityWpa2Wpa3)
        return WpaMode::Wpa2Wpa3Personal;
    // No value means that the text calls for no WPA mode.
    return std::nullopt;
}

} // namespace profiles
