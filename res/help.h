#pragma once
// The help pages (res/help/<context>.html, compiled into the program) and the caption of their window.

namespace res {

constexpr const char* kHelpCaption = "Orvex K9172A Help";

} // namespace res
