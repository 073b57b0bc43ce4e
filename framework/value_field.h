#pragma once
// A value the user reads and may select and copy, but not edit: a read-only edit field drawn flat, with a
// one-pixel frame in the palette's colours, so that a value that changes every few seconds costs little to
// draw. It fills all of its area, so a new value repaints the field alone, nothing beneath it. A screen
// reader reads it as any read-only edit field.

#include <QLineEdit>

namespace framework {

class ValueField final : public QLineEdit
{
    Q_OBJECT

public:
    explicit ValueField(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};

} // namespace framework
