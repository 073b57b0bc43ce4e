#pragma once
// The utility's own version, as the Version page shows it and as --version prints it.

#include <string>

namespace res {

// " 0.50. 224.2004": each part in its field width, as the Version page shows it.
std::string UtilityVersionText();
// "0.50.224.2004".
std::string UtilityVersionNumber();

} // namespace res
