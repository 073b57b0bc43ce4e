#include "framework/digit_validators.h"

#include <algorithm>

namespace framework {
namespace {

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool IsByteText(QStringView text)
{
    if (text.isEmpty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), IsAsciiDigit))
        return false;
    if (text.size() > 1 && text.front() == QLatin1Char('0'))
        return false;
    return text.toInt() <= 255;
}

QValidator::State DigitsValidator::validate(QString& input, int&) const
{
    return std::all_of(input.cbegin(), input.cend(), IsAsciiDigit) ? Acceptable : Invalid;
}

QValidator::State ByteValidator::validate(QString& input, int&) const
{
    // Every beginning of a byte's text is itself a byte's text: nothing is ever half typed.
    return input.isEmpty() || IsByteText(input) ? Acceptable : Invalid;
}

} // namespace framework
