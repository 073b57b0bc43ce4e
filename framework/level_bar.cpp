#include "framework/level_bar.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace framework {

namespace {

// Between the frame and the filled part.
constexpr int kInset = 2;

} // namespace

LevelBar::LevelBar(QWidget* parent) : QProgressBar(parent)
{
    setTextVisible(false);
}

bool LevelBar::event(QEvent* event)
{
    const bool handled = QProgressBar::event(event);
    // A style may take the attribute away from progress bars when it polishes them.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        setAttribute(Qt::WA_OpaquePaintEvent);
    return handled;
}

QString LevelBar::text() const
{
    return isTextVisible() ? QProgressBar::text() : QString();
}

QRect LevelBar::filledArea() const
{
    const QRect inside = rect().adjusted(kInset, kInset, -kInset, -kInset);
    const int64_t range = int64_t{maximum()} - minimum();
    if (inside.width() <= 0 || inside.height() <= 0 || range <= 0 || value() <= minimum())
        return {};
    const auto width = static_cast<int>((int64_t{value()} - minimum()) * inside.width() / range);
    return QStyle::visualRect(layoutDirection(), inside,
                              QRect(inside.topLeft(), QSize(width, inside.height())));
}

void LevelBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    // A one-pixel frame around the groove: plain fills, the painter's cheapest path.
    painter.fillRect(rect(), palette().color(group, QPalette::Mid));
    painter.fillRect(rect().adjusted(1, 1, -1, -1), palette().color(group, QPalette::Base));
    const QRect filled = filledArea();
    if (!filled.isEmpty())
        painter.fillRect(filled, palette().color(group, QPalette::Highlight));
}

} // namespace framework
