/*
 * Reports the first fault found, scanning the name byte by byte; other UTF-8 sequences pass
 * unchecked.
 */
#include "profiles/profile_names.h"

namespace profiles {

ProfileNameFault CheckProfileName(std::string_view name)
{
    if (name.empty())
        return ProfileNameFault::Empty;
    for (size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '\\')
            return ProfileNameFault::Backslash;
        if (c < 0x20 || c == 0x7f)
            return ProfileNameFault::ControlCharacter;
        // U+0080..U+009F are 0xC2 0x80..0x9F in UTF-8.
        if (c == 0xc2 && i + 1 < name.size()) {
            const auto next = static_cast<unsigned char>(name[i + 1]);
            if (next >= 0x80 && next <= 0x9f)
                return ProfileNameFault::ControlCharacter;
        }
    }
    return ProfileNameFault::None;
}

} // namespace profiles
