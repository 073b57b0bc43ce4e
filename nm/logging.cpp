#include "nm/logging.h"

namespace nm {
// Qt's default message format puts the category's name before the message: "k9172nm: ...".
Q_LOGGING_CATEGORY(lcK9172nm, "k9172nm", QtInfoMsg)
} // namespace nm
