#pragma once
// A value shown as text beside its caption (a label whose buddy is another label): a screen reader hears the
// caption and the value together, "Sent: 5  packets", and the name follows the value as it changes.

class QLabel;
class QString;

namespace framework {

// The dynamic property of a value label that carries its caption, without mnemonic.
constexpr const char* kCaptionProperty = "valueCaption";

// Marks label as the value of that caption, for screen readers.
void MarkValueLabel(QLabel* label, const QString& caption);
// The name a screen reader hears for a value under a caption: the caption alone while the value is blank.
QString ValueLabelName(const QString& caption, const QString& value);

} // namespace framework
