#pragma once
// What an edit field of numbers accepts as it is typed: decimal digits only, or one byte of a dotted address
// (0 to 255 without leading zeros, or nothing). Plain checks of the characters, with no pattern engine.

#include <QStringView>
#include <QValidator>

namespace framework {

// 0 to 255 in decimal, one to three ASCII digits, no leading zero.
bool IsByteText(QStringView text);

class DigitsValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

class ByteValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

} // namespace framework
