#pragma once
// Bytes from the driver as text to show: invalid UTF-8 and control characters become U+FFFD, so that a
// network name can never break a line, a list or a tip.

#include <QString>

#include <string>

QString DisplayText(const std::string& bytes);
