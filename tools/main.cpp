// k9172reg: command-line access to the registry store.

#include "platform/core_dumps.h"
#include "tools/reg_tool.h"

#include <iostream>

int main(int argc, char** argv)
{
    platform::DisableCoreDumps();
    return tools::RunRegTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
