#pragma once
// The rules of WEP key texts: the length each format allows and requires, which texts a key field accepts
// while the user types, and what the Security page says about a key that does not fit.

#include <string>
#include <string_view>

namespace profiles {

// Characters of a key text: a WEP key (Key1..Key4) is 40-bit or 104-bit, the WEP2 key always 128-bit;
// hexadecimal texts take two digits per key byte.
int KeyTextLength(bool wepKey, bool hexadecimal, bool longKey);
// Every character is one of 0-9, A-F, a-f; the empty text counts as hexadecimal.
bool IsHexText(std::string_view text);
// Whether a key field holds this text: not longer than the maximum, hexadecimal digits in hexadecimal mode,
// printable ASCII characters otherwise (the key bytes are the characters, one byte each).
bool KeyTextFits(std::string_view text, int maxLength, bool hexadecimal);
// Whether a key field keeps key bytes the store holds when its format changes: not more bytes than the
// maximum, hexadecimal digits in hexadecimal mode; in character mode any byte is a key byte.
bool StoredKeyFits(std::string_view bytes, int maxLength, bool hexadecimal);

enum class KeyFault {
    None,
    Length,         // the text is not empty and not of the required length
    NotHexadecimal, // hexadecimal format, and a character is not a hexadecimal digit
};
// The Security page's check of a stored key text (CheckKey); keyFormat 1 is hexadecimal, 0 ASCII.
KeyFault CheckKeyText(std::string_view text, int requiredLength, int keyFormat);
// The message that reports the fault.
std::string KeyFaultMessage(KeyFault fault, int requiredLength, int keyFormat);

} // namespace profiles
