#pragma once
// k9172reg's commands, in the manner of the Windows reg tool, on the registry store.

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

// Runs one command line (without the program name); returns the exit code.
int RunRegTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tools
