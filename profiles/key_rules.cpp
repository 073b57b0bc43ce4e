/*
 * Checks key texts without changing them. KeyTextLength gives the length for a key type and
 * format, and callers hand such a length to the checks. Typing and format changes only need a text
 * that fits within it, while CheckKeyText demands the exact length and reports a fault that
 * KeyFaultMessage puts into words.
 */
#include "profiles/key_rules.h"

#include <algorithm>

namespace profiles {

int KeyTextLength(bool wepKey, bool hexadecimal, bool longKey)
{
    // A long WEP key in hexadecimal takes 2 * 13 = 26 characters. The WEP2 key takes 16 or 32, and
    // longKey has no effect on it.
    const int bytes = wepKey ? (longKey ? 13 : 5) : 16;
    return hexadecimal ? 2 * bytes : bytes;
}

bool IsHexText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    });
}

bool KeyTextFits(std::string_view text, int maxLength, bool hexadecimal)
{
    if (static_cast<int>(text.size()) > maxLength)
        return false;
    if (hexadecimal)
        return IsHexText(text);
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

bool StoredKeyFits(std::string_view bytes, int maxLength, bool hexadecimal)
{
    return static_cast<int>(bytes.size()) <= maxLength && (!hexadecimal || IsHexText(bytes));
}

KeyFault CheckKeyText(std::string_view text, int requiredLength, int keyFormat)
{
    // An empty text means no key and is no fault.
    if (text.empty())
        return KeyFault::None;
    // Length is tested first, so a text with both faults reports its length.
    if (static_cast<int>(text.size()) != requiredLength)
        return KeyFault::Length;
    if (keyFormat == 1 && !IsHexText(text))
        return KeyFault::NotHexadecimal;
    return KeyFault::None;
}

std::string KeyFaultMessage(KeyFault fault, int requiredLength, int keyFormat)
{
    const std::string head = "Please input " + std::to_string(requiredLength);
    switch (fault) {
    case KeyFault::Length:
        return head + (keyFormat != 0 ? " Hexadecimal Digits" : " ASCII Chars");
    case KeyFault::NotHexadecimal:
        return head + " Hexadecimal Digits between 0-f";
    case KeyFault::None:
        break;
    }
    return {};
}

} // namespace profiles
