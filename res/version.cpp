/*
 * Formats one version array in two ways, padded and plain.
 */
#include "res/version.h"

#include <cstdio>

namespace res {
namespace {

constexpr int kVersion[] = {0, 50, 224, 2004};

std::string Format(const char* format)
{
    char text[32];
    // The padded form takes 15 characters, so it fits the buffer with its terminator.
    std::snprintf(text, sizeof text, format, kVersion[0], kVersion[1], kVersion[2], kVersion[3]);
    return text;
}

} // namespace

std::string UtilityVersionText()
{
    return Format("%2d.%2d.%4d.%4d");
}

std::string UtilityVersionNumber()
{
    return Format("%d.%d.%d.%d");
}

} // namespace res
