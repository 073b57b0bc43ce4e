#pragma once
// A level shown as a bar that fills from the start: a progress bar drawn flat, in the palette's colours, so
// that a value that changes every few seconds costs little to draw. It fills all of its area, so a new value
// repaints the bar alone, nothing beneath it. A screen reader reads it as any progress bar.

#include <QProgressBar>

namespace framework {

class LevelBar final : public QProgressBar
{
    Q_OBJECT

public:
    explicit LevelBar(QWidget* parent = nullptr);

    // The part of the inside that the value fills, in the layout's direction.
    QRect filledArea() const;
    // Empty while the text is hidden: a progress bar makes its text through the locale at every new value,
    // shown or not. A screen reader reads the value itself.
    QString text() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace framework
