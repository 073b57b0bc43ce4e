#pragma once
// Which names a profile may have. A name becomes a key under "Profile\" in the store, and is shown in lists
// and exported as text.

#include <string_view>

namespace profiles {

enum class ProfileNameFault {
    None,
    Empty,
    Backslash,        // would make nested keys under "Profile\"
    ControlCharacter, // cannot be shown or exported (C0, DEL and C1 controls)
};

// The name as UTF-8.
ProfileNameFault CheckProfileName(std::string_view name);

} // namespace profiles
