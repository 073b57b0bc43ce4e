#pragma once
// The whole command line as one text, the way Windows hands it to a program: the program path and the
// arguments joined by blanks, an argument with a blank (or an empty one) in double quotes.

#include <string>
#include <vector>

namespace app {

std::string JoinCommandLine(const std::vector<std::string>& argv);
// The last character, which carries the start-up signal ('r' close the running instance, 's' start shown).
char CommandLineSignal(const std::string& commandLine);

} // namespace app
