#include "framework/up_down.h"

#include "framework/control_ids.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace framework {

UpDown::UpDown(QWidget* parent) : QSpinBox(parent)
{
    // Only the arrows show: the number lives in the buddy. The spin box's own field stays out of sight and
    // out of reach, and the up-down itself takes the focus for its keys.
    lineEdit()->setReadOnly(true);
    lineEdit()->hide();
    setFocusProxy(nullptr);
    setFocusPolicy(Qt::TabFocus);
    setFrame(false);
    setGroupSeparatorShown(false);
    connect(this, &QSpinBox::valueChanged, this, &UpDown::onValueChanged);
}

void UpDown::setBuddyId(int id)
{
    m_buddyId = id;
    m_buddy = nullptr;
    findBuddy();
}

QLineEdit* UpDown::buddy() const
{
    return findBuddy();
}

QLineEdit* UpDown::findBuddy() const
{
    if (m_buddy || m_buddyId == 0)
        return m_buddy;
    // The nearest form first: several windows may use the same ids.
    for (QWidget* scope = parentWidget(); scope; scope = scope->parentWidget()) {
        for (QLineEdit* edit : scope->findChildren<QLineEdit*>()) {
            if (edit->property(kControlIdProperty).toInt() == m_buddyId) {
                const_cast<UpDown*>(this)->attachBuddy(edit);
                return edit;
            }
        }
        if (scope->isWindow())
            break;
    }
    return nullptr;
}

void UpDown::attachBuddy(QLineEdit* buddy)
{
    m_buddy = buddy;
    buddy->installEventFilter(this);
    connect(buddy, &QLineEdit::textChanged, this, &UpDown::followBuddy);
    followBuddy(buddy->text());
}

void UpDown::followBuddy(const QString& text)
{
    bool ok = false;
    const int typed = text.trimmed().toInt(&ok);
    if (!ok)
        return;
    const QSignalBlocker quiet(this);
    setValue(qBound(minimum(), typed, maximum()));
}

void UpDown::onValueChanged(int value)
{
    // Set through the window (or brought into a new range): the buddy shows it, unless it already holds a
    // number that comes to the same value, such as one typed beyond the range.
    QLineEdit* edit = buddy();
    if (!edit)
        return;
    bool ok = false;
    const int typed = edit->text().trimmed().toInt(&ok);
    if (!ok || qBound(minimum(), typed, maximum()) != value)
        edit->setText(QString::number(value));
}

int UpDown::current() const
{
    bool ok = false;
    const int typed = m_buddy ? m_buddy->text().trimmed().toInt(&ok) : 0;
    return ok ? qBound(minimum(), typed, maximum()) : value();
}

void UpDown::stepBy(int steps)
{
    QLineEdit* edit = buddy();
    if (!edit || !edit->isEnabled() || edit->isReadOnly())
        return;
    const qint64 stepped = qint64{current()} + qint64{steps} * singleStep();
    const qint64 next = std::clamp(stepped, qint64{minimum()}, qint64{maximum()});
    {
        const QSignalBlocker quiet(this);
        setValue(static_cast<int>(next));
    }
    const QString text = QString::number(next);
    if (edit->text() == text)
        return;
    edit->setText(text);
    // A step is the user's edit of the buddy, and its window hears of it as of one typed.
    emit edit->textEdited(text);
}

QAbstractSpinBox::StepEnabled UpDown::stepEnabled() const
{
    const QLineEdit* edit = buddy();
    if (!edit || !edit->isEnabled() || edit->isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (current() < maximum())
        enabled |= StepUpEnabled;
    if (current() > minimum())
        enabled |= StepDownEnabled;
    return enabled;
}

bool UpDown::event(QEvent* event)
{
    // By the time the form is shown every widget of it exists.
    if (event->type() == QEvent::Polish)
        findBuddy();
    return QSpinBox::event(event);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow keys in the buddy step it, as the arrows do.
    if (watched == m_buddy && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QSpinBox::eventFilter(watched, event);
}

QSize UpDown::sizeHint() const
{
    // As wide as the arrows.
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize whole = QSpinBox::sizeHint();
    option.rect = QRect(QPoint(0, 0), whole);
    const QRect up = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
    return {option.rect.right() - up.left() + 1, whole.height()};
}

QSize UpDown::minimumSizeHint() const
{
    return sizeHint();
}

} // namespace framework
