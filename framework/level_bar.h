#pragma once
// A level shown as a bar that fills from the start, drawn flat in the palette's colours, so that a value that
// changes every few seconds costs little to draw: it fills all of its area, and a new value repaints only the
// strip between the old and the new end of the fill (nothing where the fill keeps its width). A screen
// reader reads it as a progress bar: its value, within its range.

#include <QWidget>

namespace framework {

class LevelBar final : public QWidget
{
    Q_OBJECT

public:
    explicit LevelBar(QWidget* parent = nullptr);

    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    // The value, or one less than the minimum where there is none (an empty bar).
    int value() const { return m_value; }
    // The range, in either order; the value stays within it, else there is none.
    void setRange(int minimum, int maximum);
    // A value outside the range is ignored.
    void setValue(int value);
    // No value: the bar is empty.
    void reset();

    // The part of the inside that the value fills, in the layout's direction.
    QRect filledArea() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Sets the value and repaints what the fill gained or lost; a screen reader is told of a value.
    void takeValue(int value);

    int m_minimum = 0;
    int m_maximum = 100;
    int m_value = -1;
};

} // namespace framework
