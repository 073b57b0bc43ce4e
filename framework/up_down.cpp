#include "framework/up_down.h"

#include "framework/control_ids.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace framework {

UpDown::UpDown(QWidget* parent) : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const struct
    {
        QToolButton* button;
        Qt::ArrowType arrow;
        const char* name;
        int delta;
    } arrows[] = {{m_up, Qt::UpArrow, "Up", 1}, {m_down, Qt::DownArrow, "Down", -1}};
    for (const auto& arrow : arrows) {
        arrow.button->setArrowType(arrow.arrow);
        arrow.button->setAutoRepeat(true);
        // As the platform's up-down: reached by the mouse and by the buddy's arrow keys, not by Tab.
        arrow.button->setFocusPolicy(Qt::NoFocus);
        arrow.button->setAccessibleName(QString::fromLatin1(arrow.name));
        arrow.button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        arrow.button->setFixedWidth(18);
        layout->addWidget(arrow.button);
        const int delta = arrow.delta;
        connect(arrow.button, &QToolButton::clicked, this, [this, delta] { step(delta); });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QSize UpDown::sizeHint() const
{
    const int height = m_buddy ? m_buddy->sizeHint().height() : fontMetrics().height() + 8;
    return QSize(18, height);
}

void UpDown::setBuddy(QLineEdit* buddy)
{
    if (m_buddy == buddy)
        return;
    if (m_buddy)
        m_buddy->removeEventFilter(this);
    m_buddy = buddy;
    if (m_buddy)
        m_buddy->installEventFilter(this);
    updateGeometry();
}

// A form names the buddy by its control id; it is looked up among the up-down's neighbours once they exist.
QLineEdit* UpDown::buddy()
{
    const QVariant id = property(kBuddyIdProperty);
    if (m_buddy || !id.isValid())
        return m_buddy;
    for (QWidget* around = parentWidget(); around; around = around->parentWidget()) {
        for (QLineEdit* edit : around->findChildren<QLineEdit*>()) {
            if (edit->property(kControlIdProperty) == id) {
                setBuddy(edit);
                return m_buddy;
            }
        }
    }
    return nullptr;
}

void UpDown::setRange(int low, int high)
{
    m_low = qMin(low, high);
    m_high = qMax(low, high);
}

int UpDown::position()
{
    bool ok = false;
    const int value = buddy() ? m_buddy->text().trimmed().toInt(&ok) : 0;
    return ok ? value : m_low;
}

void UpDown::setPosition(int value)
{
    if (buddy())
        m_buddy->setText(QString::number(qBound(m_low, value, m_high)));
}

void UpDown::step(int delta)
{
    if (!buddy() || !m_buddy->isEnabled() || m_buddy->isReadOnly())
        return;
    setPosition(position() + delta);
    m_buddy->selectAll();
}

bool UpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UpDown::showEvent(QShowEvent* event)
{
    buddy();
    QWidget::showEvent(event);
}

} // namespace framework
