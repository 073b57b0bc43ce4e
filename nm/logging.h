#pragma once
// k9172nm's messages: one line each on standard error, "k9172nm: " and the message.

#include <QLoggingCategory>

namespace nm {
Q_DECLARE_LOGGING_CATEGORY(lcK9172nm)
} // namespace nm
