#include "framework/window.h"

#include "framework/accessible_combo.h"
#include "framework/control_ids.h"
#include "framework/data_exchange.h"
#include "framework/digit_validators.h"
#include "framework/ip_address_edit.h"
#include "framework/value_label.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace framework {
namespace {

bool g_manualTimers = false;

// Every "&" that another "&" does not follow is a mnemonic's mark, and goes.
QString WithoutMnemonic(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&') || (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')))
            plain += text[i];
    }
    return plain.trimmed();
}

// The typing limit of an edit field, as the platform's text limit works: it stops what the user types, never
// a longer text that the window put there, which stays whole for the data exchange to refuse. The field's
// maximum is the limit, or the length of its text while that is longer, so typing can never lengthen it.
constexpr const char* kTextLimitProperty = "textLimit";

void FitTextLimit(QLineEdit* edit)
{
    const QVariant limit = edit->property(kTextLimitProperty);
    if (limit.isValid())
        edit->setMaxLength(std::max(limit.toInt(), static_cast<int>(edit->text().size())));
}

// Before the window sets a text: a limited field takes it whole.
void MakeRoomFor(QLineEdit* edit, const QString& text)
{
    // The length first: a property is looked up by its name.
    if (edit && text.size() > edit->maxLength() && edit->property(kTextLimitProperty).isValid())
        edit->setMaxLength(static_cast<int>(text.size()));
}

void LimitText(QLineEdit* edit, int maxChars)
{
    const bool first = !edit->property(kTextLimitProperty).isValid();
    edit->setProperty(kTextLimitProperty, maxChars);
    FitTextLimit(edit);
    if (first)
        QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { FitTextLimit(edit); });
}

// The buttons that check one another: an exclusive group, or auto-exclusive radio buttons side by side.
QList<QAbstractButton*> ExclusiveButtons(QAbstractButton* button)
{
    if (QButtonGroup* group = button->group())
        return group->exclusive() ? group->buttons() : QList<QAbstractButton*>{};
    if (!button->autoExclusive() || !button->parentWidget())
        return {};
    QList<QAbstractButton*> buttons;
    for (auto* sibling : button->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) {
        if (sibling->autoExclusive() && sibling->isCheckable() && !sibling->group())
            buttons.append(sibling);
    }
    return buttons;
}

// A group of radio buttons is one Tab stop, entered at its checked button (at its first while none is
// checked), as the platform's dialogs have it; the arrow keys move within the group.
void FitTabStop(QAbstractButton* button)
{
    const QList<QAbstractButton*> buttons = ExclusiveButtons(button);
    if (buttons.size() < 2)
        return;
    QAbstractButton* stop = buttons.first();
    for (QAbstractButton* member : buttons) {
        if (member->isChecked())
            stop = member;
    }
    for (QAbstractButton* member : buttons) {
        const Qt::FocusPolicy policy = member->focusPolicy();
        member->setFocusPolicy(member == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                              : Qt::FocusPolicy(policy & ~Qt::TabFocus));
    }
}

QString OwnText(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(widget))
        return group->title();
    // A control that draws its values, such as a graph, gives what a screen reader reads of it.
    return widget ? widget->property(kSummaryProperty).toString() : QString();
}

} // namespace

// Tells a window that one of its edit fields received the focus.
class Window::FocusWatch final : public QObject
{
public:
    FocusWatch(Window& window, QObject* parent) : QObject(parent), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            const QVariant id = watched->property(kControlIdProperty);
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && id.isValid())
                m_window.OnCommand(id.toInt(), EN_SETFOCUS);
        }
        return false;
    }

private:
    Window& m_window;
};

// Brings a window's controls up to date as it is shown, before it is drawn.
class Window::ShowWatch final : public QObject
{
public:
    ShowWatch(Window& window, QObject* parent) : QObject(parent), m_window(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_window.m_dataPending) {
            m_window.m_dataPending = false;
            m_window.UpdateData(false);
        }
        return false;
    }

private:
    Window& m_window;
};

Window::Window() : m_dispatcher(std::make_unique<QObject>())
{
    m_focusWatch = new FocusWatch(*this, m_dispatcher.get());
}

Window::~Window() = default;

void Window::SetManualTimers(bool manual)
{
    g_manualTimers = manual;
}

void Window::attach(QWidget* host)
{
    m_host = host;
    m_items.clear();
    const auto widgets = host->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const QVariant id = widget->property(kControlIdProperty);
        if (id.isValid())
            m_items.insert(id.toInt(), widget);
    }
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        connectNotifications(it.key(), it.value());
        auto* edit = qobject_cast<QLineEdit*>(it.value().data());
        if (edit && edit->property(kNumberProperty).toBool() && !edit->validator())
            edit->setValidator(new DigitsValidator(edit));
    }
    // Every control is announced by a name: its label's text, else its own text, which Qt reads afresh
    // each time so that the name follows the text (a fixed name would go stale), else its tool tip. A value
    // shown as text beside its label is heard with both: "Sent: 5  packets".
    for (QLabel* label : host->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (!buddy || !buddy->accessibleName().isEmpty())
            continue;
        const QString caption = WithoutMnemonic(label->text());
        if (auto* value = qobject_cast<QLabel*>(buddy))
            MarkValueLabel(value, caption);
        else
            buddy->setAccessibleName(caption);
        // The fields of an address are heard with the caption of the whole address.
        if (auto* address = qobject_cast<IpAddressEdit*>(buddy)) {
            for (int i = 0; i < 4; ++i)
                address->field(i)->setAccessibleName(QStringLiteral("%1, part %2").arg(caption).arg(i + 1));
        }
    }
    for (QComboBox* combo : host->findChildren<QComboBox*>())
        UseComboBoxAccessible(combo);
    for (QWidget* widget : widgets) {
        if (widget->accessibleName().isEmpty() && OwnText(widget).isEmpty() && !widget->toolTip().isEmpty())
            widget->setAccessibleName(widget->toolTip());
    }
}

void Window::connectNotifications(int id, QWidget* widget)
{
    QObject* context = m_dispatcher.get();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        QObject::connect(button, &QAbstractButton::clicked, context, [this, id] {
            m_unclicked.remove(id);
            OnCommand(id, BN_CLICKED);
        });
        if (button->isCheckable())
            connectCheckChanges(id, button);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        QObject::connect(edit, &QLineEdit::textEdited, context, [this, id] { OnCommand(id, EN_CHANGE); });
        edit->installEventFilter(m_focusWatch);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QObject::connect(combo, &QComboBox::activated, context, [this, id] { OnCommand(id, CBN_SELCHANGE); });
        if (combo->lineEdit())
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, context,
                             [this, id] { OnCommand(id, CBN_EDITCHANGE); });
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        QObject::connect(list, &QListWidget::itemSelectionChanged, context,
                         [this, id] { OnCommand(id, LBN_SELCHANGE); });
    } else if (auto* view = qobject_cast<QTreeWidget*>(widget)) {
        QObject::connect(view, &QTreeWidget::itemSelectionChanged, context,
                         [this, id] { OnCommand(id, LVN_ITEMCHANGED); });
        watchListView(id, view);
    } else if (auto* address = qobject_cast<IpAddressEdit*>(widget)) {
        QObject::connect(address, &IpAddressEdit::edited, context, [this, id] { OnCommand(id, EN_CHANGE); });
    }
}

// A check box or radio button that the user changed without clicking it (the accessibility bus's toggle
// action) is clicked all the same: its handler runs once the change is done with. A click changes the state
// first and is told at once by its own signal, which takes the change's place. Changes the window makes
// itself, and a radio button unchecked because its neighbour was checked, tell nothing, as on the platform.
void Window::connectCheckChanges(int id, QAbstractButton* button)
{
    FitTabStop(button);
    QObject* context = m_dispatcher.get();
    QObject::connect(button, &QAbstractButton::toggled, context, [this, id, button, context](bool checked) {
        FitTabStop(button);
        if (m_checking || (!checked && !ExclusiveButtons(button).isEmpty()))
            return;
        m_unclicked.insert(id);
        QMetaObject::invokeMethod(
            context,
            [this, id] {
                if (m_unclicked.remove(id))
                    OnCommand(id, BN_CLICKED);
            },
            Qt::QueuedConnection);
    });
}

bool Window::UpdateData(bool saveAndValidate)
{
    if (!isCreated())
        return true;
    if (m_dataPending) {
        m_dataPending = false;
        UpdateData(false);
    }
    DataExchange exchange(*this, saveAndValidate);
    DoDataExchange(exchange);
    return !exchange.failed();
}

void Window::ShowData()
{
    if (!isCreated())
        return;
    if (m_host->isVisible()) {
        UpdateData(false);
        return;
    }
    if (!m_showWatch)
        m_showWatch = new ShowWatch(*this, m_dispatcher.get());
    // Installed once on each host: a filter installed again is not called twice.
    m_host->installEventFilter(m_showWatch);
    m_dataPending = true;
}

void Window::DoDataExchange(DataExchange&) {}

void Window::OnCommand(int, int) {}

void Window::detach()
{
    m_dataPending = false;
    m_host = nullptr;
    m_items.clear();
}

QWidget* Window::findItem(int id) const
{
    const auto it = m_items.constFind(id);
    return it == m_items.constEnd() ? nullptr : it->data();
}

// A window asked for a control it does not have is a fault of the code that asks: said loudly, so that
// tests fail on it. A window whose widgets do not exist yet has no controls to act on.
QWidget* Window::item(int id) const
{
    QWidget* widget = findItem(id);
    if (!widget && m_host)
        qWarning("window control: %s has no control %d", qPrintable(m_host->objectName()), id);
    return widget;
}

void Window::unsupported(int id, const char* operation) const
{
    if (QWidget* widget = findItem(id))
        qWarning("window control: control %d (%s) of %s does not support %s", id,
                 widget->metaObject()->className(), qPrintable(m_host->objectName()), operation);
}

void Window::notA(int id, const char* className) const
{
    if (QWidget* widget = findItem(id))
        qWarning("window control: control %d (%s) of %s is not a %s", id, widget->metaObject()->className(),
                 qPrintable(m_host->objectName()), className);
}

bool Window::hasItem(int id) const
{
    return findItem(id) != nullptr;
}

QString Window::itemText(int id) const
{
    QWidget* widget = item(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    if (auto* spin = qobject_cast<QSpinBox*>(widget))
        return spin->text();
    return OwnText(widget);
}

void Window::setItemText(int id, const QString& text)
{
    QWidget* widget = item(id);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Texts from the adapter are shown as they are, never as markup.
        if (label->text() != text)
            label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // A text the field already shows fits within its limit.
        if (edit->text() != text) {
            MakeRoomFor(edit, text);
            edit->setText(text);
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        group->setTitle(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->isEditable()) {
            MakeRoomFor(combo->lineEdit(), text);
            combo->setEditText(text);
        }
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        spin->setValue(text.toInt());
    } else {
        unsupported(id, "setItemText");
    }
}

void Window::enableItem(int id, bool enable)
{
    if (QWidget* widget = item(id))
        widget->setEnabled(enable);
}

bool Window::isItemEnabled(int id) const
{
    QWidget* widget = item(id);
    return widget && widget->isEnabled();
}

void Window::showItem(int id, bool show)
{
    if (QWidget* widget = item(id))
        widget->setVisible(show);
}

bool Window::isItemVisible(int id) const
{
    QWidget* widget = item(id);
    return widget && !widget->isHidden();
}

void Window::checkItem(int id, int state)
{
    auto* button = qobject_cast<QAbstractButton*>(item(id));
    if (!button)
        return unsupported(id, "checkItem");
    const QScopedValueRollback checking(m_checking, true);
    const bool checked = state == BST_CHECKED;
    if (checked || !button->isChecked())
        return button->setChecked(checked);
    // A radio button of an exclusive group is unchecked as the platform's would be: its group may then have
    // no checked button.
    QButtonGroup* group = button->group();
    const bool exclusive = group ? group->exclusive() : button->autoExclusive();
    if (group)
        group->setExclusive(false);
    else
        button->setAutoExclusive(false);
    button->setChecked(false);
    if (group)
        group->setExclusive(exclusive);
    else
        button->setAutoExclusive(exclusive);
}

int Window::isItemChecked(int id) const
{
    auto* button = qobject_cast<QAbstractButton*>(item(id));
    if (!button)
        unsupported(id, "isItemChecked");
    return button && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void Window::setItemFocus(int id)
{
    if (QWidget* widget = item(id))
        widget->setFocus(Qt::OtherFocusReason);
}

void Window::setItemSelection(int id, int start, int end)
{
    if (auto* edit = qobject_cast<QLineEdit*>(item(id))) {
        const int last = end < 0 ? static_cast<int>(edit->text().size()) : end;
        edit->setSelection(start, last - start);
    } else if (auto* combo = qobject_cast<QComboBox*>(item(id)); combo && combo->lineEdit()) {
        const int last = end < 0 ? static_cast<int>(combo->lineEdit()->text().size()) : end;
        combo->lineEdit()->setSelection(start, last - start);
    } else {
        unsupported(id, "setItemSelection");
    }
}

void Window::limitItemText(int id, int maxChars)
{
    if (auto* edit = qobject_cast<QLineEdit*>(item(id)))
        LimitText(edit, maxChars);
    else if (auto* combo = qobject_cast<QComboBox*>(item(id)); combo && combo->lineEdit())
        LimitText(combo->lineEdit(), maxChars);
    else
        unsupported(id, "limitItemText");
}

void Window::setItemTextHidden(int id, bool hidden)
{
    if (auto* edit = qobject_cast<QLineEdit*>(item(id)))
        edit->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    else
        unsupported(id, "setItemTextHidden");
}

void Window::SetTimer(int id, int milliseconds)
{
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(m_dispatcher.get());
        QObject::connect(timer, &QTimer::timeout, m_dispatcher.get(), [this, id] { OnTimer(id); });
    }
    timer->setInterval(milliseconds);
    if (!g_manualTimers)
        timer->start();
}

void Window::KillTimer(int id)
{
    if (QTimer* timer = m_timers.take(id))
        delete timer;
}

bool Window::hasTimer(int id) const
{
    return m_timers.contains(id);
}

void Window::OnTimer(int) {}

void Window::RunLater(int milliseconds, std::function<void()> function)
{
    QTimer::singleShot(g_manualTimers ? 0 : milliseconds, m_dispatcher.get(), std::move(function));
}

void Window::PostMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    QMetaObject::invokeMethod(
        m_dispatcher.get(), [this, message, wParam, lParam] { OnMessage(message, wParam, lParam); },
        Qt::QueuedConnection);
}

void Window::PostMessage(unsigned message, uintptr_t wParam, std::shared_ptr<const void> record)
{
    QMetaObject::invokeMethod(
        m_dispatcher.get(),
        [this, message, wParam, record = std::move(record)] {
            OnMessage(message, wParam, reinterpret_cast<intptr_t>(record.get()));
        },
        Qt::QueuedConnection);
}

intptr_t Window::OnMessage(unsigned, uintptr_t, intptr_t)
{
    return 0;
}

} // namespace framework
