/*
 * Builds one text from the argument list and reads a signal off its end: k9172ui and r become
 * "k9172ui r", whose signal is 'r'.
 */
#include "app/command_line.h"

namespace app {

std::string JoinCommandLine(const std::vector<std::string>& argv)
{
    std::string line;
    for (const auto& arg : argv) {
        if (!line.empty())
            line += ' ';
        if (arg.empty() || arg.find_first_of(" \t") != std::string::npos)
            line += '"' + arg + '"';
        else
            line += arg;
    }
    return line;
}

char CommandLineSignal(const std::string& commandLine)
{
    return commandLine.empty() ? '\0' : commandLine.back();
}

} // namespace app
