// The window base's lists, list views, ranges and addresses: combo and list boxes, list-view columns, rows
// and their clicks, progress bars and up-downs, IP address controls.

#include "framework/window.h"

#include "framework/control_ids.h"
#include "framework/ip_address_edit.h"
#include "framework/level_bar.h"
#include "framework/up_down.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSpinBox>
#include <QTreeWidget>

#include <functional>
#include <optional>

namespace framework {

namespace {

// A list view's clicks and Enter key, with where the pointer was for a click, as the list view's
// notifications; they reach the window through the callback after the event is done with, since a handler
// may run a modal window.
class ListViewEvents final : public QObject
{
public:
    using Notify = std::function<void(int notification, std::optional<QPoint> position)>;

    // The view is passed as parent, so this filter is deleted along with the view it watches.
    ListViewEvents(Notify notify, QObject* parent) : QObject(parent), m_notify(std::move(notify)) {}

    // Sorts the watched events into notifications. Mouse events fall through to the base class and
    // go on to the view, which still does its own selecting; Return and Enter stop here. A double
    // click reaches Qt as release, double click, release, so the window is told NM_CLICK,
    // NM_DBLCLK, NM_CLICK.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                break;
            notify(event->type() == QEvent::MouseButtonDblClick ? NM_DBLCLK : NM_CLICK,
                   mouse->globalPosition().toPoint());
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                notify(NM_RETURN, std::nullopt);
                // Consumed, so that the view does not act on the key as well and it does not
                // travel on to a parent widget.
                return true;
            }
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void notify(int notification, std::optional<QPoint> position)
    {
        // The position is captured by value because the mouse event no longer exists when the
        // queued call runs. With this object as the context, Qt drops the call if the view, and
        // the filter with it, is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, notification, position] { m_notify(notification, position); }, Qt::QueuedConnection);
    }

    Notify m_notify;
};

} // namespace

// Routes a list view's clicks and Enter key to OnCommand under the control's id. The callback
// holds a plain pointer to the window, so the window has to outlive the view's events.
void Window::watchListView(int id, QTreeWidget* view)
{
    auto* events = new ListViewEvents(
        [this, id](int notification, std::optional<QPoint> position) {
            // Stored before OnCommand so that a handler can read where the click was, in the
            // screen coordinates that rowAt takes. Enter carries no position and leaves the
            // previous one in place.
            if (position)
                m_messagePos = *position;
            OnCommand(id, notification);
        },
        view);
    // Both are needed: a scroll area gets its mouse events on the viewport, while key presses go
    // to the view that has the focus.
    view->viewport()->installEventFilter(events);
    view->installEventFilter(events);
}

// Here as in the methods below, the control's class decides what is done. The cast gives null for
// a null item as well as for another class, so both end in unsupported.
void Window::resetContent(int id)
{
    if (auto* combo = qobject_cast<QComboBox*>(item(id)))
        combo->clear();
    else if (auto* list = qobject_cast<QListWidget*>(item(id)))
        list->clear();
    else
        unsupported(id, "resetContent");
}

// Returns the index the text was given, or -1 for a control that is neither kind of list. Only a
// combo box with the sorted property is searched for a place; a list box is always appended to.
int Window::addString(int id, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(item(id))) {
        int at = combo->count();
        if (combo->property(kSortedProperty).toBool()) {
            // After the items that sort before it or equal to it.
            at = 0;
            // The scan relies on the items being in order already, and stops at the first one that
            // sorts after the text. Adding "beta" to "alpha", "Beta", "gamma" passes the first two
            // and gives 2.
            while (at < combo->count() && combo->itemText(at).compare(text, Qt::CaseInsensitive) <= 0)
                ++at;
        }
        // Read before the insertion, which can itself change the current index.
        const bool unselected = combo->currentIndex() < 0;
        combo->insertItem(at, text);
        // An item added to an empty combo box does not become its selection.
        if (unselected)
            combo->setCurrentIndex(-1);
        return at;
    }
    if (auto* list = qobject_cast<QListWidget*>(item(id))) {
        list->addItem(text);
        return list->count() - 1;
    }
    unsupported(id, "addString");
    return -1;
}

void Window::deleteString(int id, int index)
{
    if (auto* combo = qobject_cast<QComboBox*>(item(id))) {
        // Noted before the removal, since Qt then moves the selection to a neighbouring item;
        // deleting the selected string is to leave nothing selected.
        const bool selected = combo->currentIndex() == index;
        combo->removeItem(index);
        if (selected)
            combo->setCurrentIndex(-1);
    } else if (auto* list = qobject_cast<QListWidget*>(item(id)))
        delete list->takeItem(index);
    else
        unsupported(id, "deleteString");
}

int Window::itemCount(int id) const
{
    if (auto* combo = qobject_cast<QComboBox*>(item(id)))
        return combo->count();
    if (auto* list = qobject_cast<QListWidget*>(item(id)))
        return list->count();
    unsupported(id, "itemCount");
    return 0;
}

int Window::currentSelection(int id) const
{
    if (auto* combo = qobject_cast<QComboBox*>(item(id)))
        return combo->currentIndex();
    // A list box can have a current item that is not selected, for instance after clearSelection,
    // so the row counts only when both hold.
    if (auto* list = qobject_cast<QListWidget*>(item(id)))
        return list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
    unsupported(id, "currentSelection");
    return -1;
}

void Window::setCurrentSelection(int id, int index)
{
    if (auto* combo = qobject_cast<QComboBox*>(item(id))) {
        combo->setCurrentIndex(index);
    } else if (auto* list = qobject_cast<QListWidget*>(item(id))) {
        list->setCurrentRow(index);
        // A negative index means no selection, and currentSelection then reports -1.
        if (index < 0)
            list->clearSelection();
    } else {
        unsupported(id, "setCurrentSelection");
    }
}

QString Window::itemString(int id, int index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(item(id)))
        return combo->itemText(index);
    if (auto* list = qobject_cast<QListWidget*>(item(id)))
        return list->item(index) ? list->item(index)->text() : QString();
    unsupported(id, "itemString");
    return {};
}

// Compares whole texts without regard to case and returns the first match. For an unsupported
// control itemCount gives 0, so the loop never runs and the answer is -1.
int Window::findStringExact(int id, const QString& text) const
{
    for (int i = 0, n = itemCount(id); i < n; ++i) {
        if (itemString(id, i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The common lookup of the row and column methods. The operation is the caller's name, for the
// report; the result is null for any other control, so callers must check it.
QTreeWidget* Window::listView(int id, const char* operation) const
{
    auto* view = qobject_cast<QTreeWidget*>(item(id));
    if (!view)
        unsupported(id, operation);
    return view;
}

void Window::insertColumn(int id, int column, const QString& title, int width, bool centred)
{
    QTreeWidget* view = listView(id, "insertColumn");
    if (!view)
        return;
    QStringList titles;
    for (int i = 0; i < view->columnCount(); ++i)
        titles << view->headerItem()->text(i);
    // A column past the end is appended and a negative one goes first: with three columns, 10
    // becomes 3 and -1 becomes 0.
    const int at = qBound(0, column, static_cast<int>(titles.size()));
    titles.insert(at, title);
    view->setColumnCount(static_cast<int>(titles.size()));
    view->setHeaderLabels(titles);
    view->setColumnWidth(at, width);
    // insertRow reads this alignment back from the heading to align its cells, so columns have to
    // be set up before the rows are added.
    if (centred)
        view->headerItem()->setTextAlignment(at, Qt::AlignCenter);
}

void Window::fitColumnWidth(int id, int column)
{
    // The view's own fit takes the heading's width into account.
    if (QTreeWidget* view = listView(id, "fitColumnWidth"))
        view->resizeColumnToContents(column);
}

// Puts the text in the first column and returns the row really used, which callers need for
// setRowText: with two rows, asking for row 99 gives 2.
int Window::insertRow(int id, int row, const QString& text)
{
    QTreeWidget* view = listView(id, "insertRow");
    if (!view)
        return -1;
    const int at = qBound(0, row, view->topLevelItemCount());
    auto* entry = new QTreeWidgetItem(QStringList{text});
    for (int column = 0; column < view->columnCount(); ++column) {
        if (view->headerItem()->textAlignment(column) & Qt::AlignHCenter)
            entry->setTextAlignment(column, Qt::AlignCenter);
    }
    // From here the view owns the entry and deletes it in deleteAllRows or with itself.
    view->insertTopLevelItem(at, entry);
    return at;
}

void Window::setRowText(int id, int row, int column, const QString& text)
{
    QTreeWidget* view = listView(id, "setRowText");
    // A row out of range has no item, and the text is dropped silently.
    if (QTreeWidgetItem* entry = view ? view->topLevelItem(row) : nullptr)
        entry->setText(column, text);
}

QString Window::rowText(int id, int row, int column) const
{
    QTreeWidget* view = listView(id, "rowText");
    QTreeWidgetItem* entry = view ? view->topLevelItem(row) : nullptr;
    return entry ? entry->text(column) : QString();
}

int Window::rowCount(int id) const
{
    QTreeWidget* view = listView(id, "rowCount");
    return view ? view->topLevelItemCount() : 0;
}

void Window::deleteAllRows(int id)
{
    if (QTreeWidget* view = listView(id, "deleteAllRows"))
        view->clear();
}

// The first selected row, or -1 when none is; currentRow answers a different question, since the
// current row need not be selected.
int Window::selectedRow(int id) const
{
    QTreeWidget* view = listView(id, "selectedRow");
    if (!view || view->selectedItems().isEmpty())
        return -1;
    return view->indexOfTopLevelItem(view->selectedItems().first());
}

void Window::selectRow(int id, int row)
{
    QTreeWidget* view = listView(id, "selectRow");
    if (!view)
        return;
    // Cleared first, so a row out of range, such as -1, simply leaves nothing selected. The
    // current item is not reset in that case.
    view->clearSelection();
    if (QTreeWidgetItem* entry = view->topLevelItem(row)) {
        entry->setSelected(true);
        view->setCurrentItem(entry);
    }
}

// itemAt expects viewport coordinates, hence the mapping from the screen. A point below the last
// row gives -1.
int Window::rowAt(int id, const QPoint& screenPosition) const
{
    QTreeWidget* view = listView(id, "rowAt");
    QTreeWidgetItem* entry = view ? view->itemAt(view->viewport()->mapFromGlobal(screenPosition)) : nullptr;
    return entry ? view->indexOfTopLevelItem(entry) : -1;
}

int Window::currentRow(int id) const
{
    QTreeWidget* view = listView(id, "currentRow");
    return view && view->currentItem() ? view->indexOfTopLevelItem(view->currentItem()) : -1;
}

// A spin box gets its limits in ascending order, so 10 and 1 become 1 to 10; the other controls
// get them as given.
void Window::setRange(int id, int low, int high)
{
    if (auto* level = qobject_cast<LevelBar*>(item(id)))
        level->setRange(low, high);
    else if (auto* bar = qobject_cast<QProgressBar*>(item(id)))
        bar->setRange(low, high);
    else if (auto* spin = qobject_cast<QSpinBox*>(item(id)))
        spin->setRange(qMin(low, high), qMax(low, high));
    else if (auto* upDown = qobject_cast<UpDown*>(item(id)))
        upDown->setRange(low, high);
    else
        unsupported(id, "setRange");
}

void Window::setPosition(int id, int position)
{
    if (auto* level = qobject_cast<LevelBar*>(item(id))) {
        level->setValue(qBound(level->minimum(), position, level->maximum()));
    } else if (auto* bar = qobject_cast<QProgressBar*>(item(id))) {
        // An unchanged value costs no repaint.
        if (bar->value() == position)
            return;
        // A progress bar draws a new value at once, a pass of its own; held back, it is drawn in the
        // window's next pass with the other changes of the same wake-up.
        const bool held = bar->updatesEnabled();
        // Only updates that were on are switched off and on again, so a bar whose updates the
        // caller had disabled stays that way.
        if (held)
            bar->setUpdatesEnabled(false);
        // QProgressBar ignores a value outside its range instead of limiting it, so it is limited
        // here: 150 in a range of 0 to 100 is shown as 100.
        bar->setValue(qBound(bar->minimum(), position, bar->maximum()));
        if (held)
            bar->setUpdatesEnabled(true);
    } else if (auto* spin = qobject_cast<QSpinBox*>(item(id))) {
        spin->setValue(position);
    } else if (auto* upDown = qobject_cast<UpDown*>(item(id))) {
        upDown->setPosition(position);
    } else {
        unsupported(id, "setPosition");
    }
}

int Window::position(int id) const
{
    if (auto* level = qobject_cast<LevelBar*>(item(id)))
        return level->value();
    if (auto* bar = qobject_cast<QProgressBar*>(item(id)))
        return bar->value();
    if (auto* spin = qobject_cast<QSpinBox*>(item(id)))
        return spin->value();
    if (auto* upDown = qobject_cast<UpDown*>(item(id)))
        return upDown->position();
    unsupported(id, "position");
    return 0;
}

// The output is zeroed before the control is looked up, so the caller reads 0 there, and gets 0
// back, when the control is no address edit.
int Window::address(int id, uint32_t* address) const
{
    *address = 0;
    auto* edit = qobject_cast<IpAddressEdit*>(item(id));
    if (!edit)
        unsupported(id, "address");
    return edit ? edit->address(address) : 0;
}

void Window::setAddress(int id, uint32_t address)
{
    if (auto* edit = qobject_cast<IpAddressEdit*>(item(id)))
        edit->setAddress(address);
    else
        unsupported(id, "setAddress");
}

void Window::clearAddress(int id)
{
    if (auto* edit = qobject_cast<IpAddressEdit*>(item(id)))
        edit->clear();
    else
        unsupported(id, "clearAddress");
}

} // namespace framework
