#include "framework/level_bar.h"

#include "framework/accessible_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <climits>

namespace framework {
namespace {

// Between the frame and the filled part.
constexpr int kInset = 2;

// Read as a progress bar: the value, its range, and no way to change it.
class LevelBarAccessible final : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit LevelBarAccessible(LevelBar* bar) : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return bar()->value() < bar()->minimum() ? QString() : QString::number(bar()->value());
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    const LevelBar* bar() const { return static_cast<const LevelBar*>(widget()); }
};

QAccessibleInterface* LevelBarAccessibleFactory(const QString&, QObject* object)
{
    if (auto* bar = qobject_cast<LevelBar*>(object))
        return new LevelBarAccessible(bar);
    return nullptr;
}

} // namespace

LevelBar::LevelBar(QWidget* parent) : QWidget(parent)
{
    InstallAccessibleFactory<LevelBarAccessibleFactory>();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LevelBar::setRange(int minimum, int maximum)
{
    if (std::min(minimum, maximum) == m_minimum && std::max(minimum, maximum) == m_maximum)
        return;
    m_minimum = std::min(minimum, maximum);
    m_maximum = std::max(minimum, maximum);
    update();
    if (m_value < m_minimum || m_value > m_maximum)
        reset();
}

void LevelBar::setValue(int value)
{
    if (value < m_minimum || value > m_maximum)
        return;
    takeValue(value);
}

void LevelBar::reset()
{
    // One below a minimum at the lowest int has no room: the lowest value stands for none there.
    takeValue(m_minimum > INT_MIN ? m_minimum - 1 : m_minimum);
}

void LevelBar::takeValue(int value)
{
    if (value == m_value)
        return;
    const QRect before = filledArea();
    m_value = value;
    const QRect after = filledArea();
    if (after != before) {
        // The two fills share their start: the strip is the wider one without the narrower.
        QRect strip = before.united(after);
        const QRect common = before.intersected(after);
        if (!common.isEmpty() && common.left() == strip.left())
            strip.setLeft(common.right() + 1);
        else if (!common.isEmpty())
            strip.setRight(common.left() - 1);
        update(strip);
    }
    if (QAccessible::isActive() && isVisible() && m_value >= m_minimum) {
        QAccessibleValueChangeEvent event(this, m_value);
        QAccessible::updateAccessibility(&event);
    }
}

QRect LevelBar::filledArea() const
{
    const QRect inside = rect().adjusted(kInset, kInset, -kInset, -kInset);
    const int64_t range = int64_t{m_maximum} - m_minimum;
    if (inside.width() <= 0 || inside.height() <= 0 || range <= 0 || m_value <= m_minimum)
        return {};
    const auto width = static_cast<int>((int64_t{m_value} - m_minimum) * inside.width() / range);
    return QStyle::visualRect(layoutDirection(), inside,
                              QRect(inside.topLeft(), QSize(width, inside.height())));
}

// As wide as seven steps and four digits, and as tall as a line of text with room around it: the size of
// the progress bars beside it elsewhere.
QSize LevelBar::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return {7 * 9 + 4 * metrics.horizontalAdvance(QLatin1Char('0')), metrics.height() + 8};
}

QSize LevelBar::minimumSizeHint() const
{
    return {sizeHint().width(), fontMetrics().height() + 2};
}

// Plain fills, the painter's cheapest path, each only where the repaint asks: a one-pixel frame around the
// groove, the groove and the fill. A new value repaints a strip inside the groove that the fill either
// covers or has left, so that one fill paints it.
void LevelBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QRect asked = event->rect();
    const QRect groove = rect().adjusted(1, 1, -1, -1);
    const QRect filled = filledArea();
    if (!groove.contains(asked))
        painter.fillRect(rect(), palette().color(group, QPalette::Mid));
    if (!filled.contains(asked))
        painter.fillRect(groove, palette().color(group, QPalette::Base));
    if (filled.intersects(asked))
        painter.fillRect(filled, palette().color(group, QPalette::Highlight));
}

} // namespace framework
