#pragma once
// Bytes from the driver or the store as text to show: invalid UTF-8 and control characters become U+FFFD, so
// that a network name can never break a line, a list or a tip.

#include <QString>

#include <string>

QString DisplayText(const std::string& bytes);

// The bytes to keep for a text that a field showed as DisplayText(original): the original bytes while the
// text is unchanged, so that what the user did not edit is kept byte for byte; an edited text as UTF-8.
std::string BytesOfShownText(const std::string& original, const QString& shown);
