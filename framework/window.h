#pragma once
// The base of every window of the system: its controls by numeric id, timers by id, and messages.
//
// Naming: the operations the system's windows know by their platform names keep them (SetTimer,
// PostMessage, UpdateData, DoModal, ShowWindow, the On... handlers); everything else is named in Qt's
// manner (itemText, enableItem, isCreated).

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QAbstractButton;
class QTimer;
class QTreeWidget;
#include <QWidget>

namespace framework {

class DataExchange;

// Notification codes passed with OnCommand.
constexpr int BN_CLICKED = 0;
constexpr int CBN_SELCHANGE = 1;
constexpr int LBN_SELCHANGE = 1;
constexpr int CBN_EDITCHANGE = 5;
constexpr int EN_CHANGE = 0x300;
// An edit field received the focus (not when its window is merely activated again).
constexpr int EN_SETFOCUS = 0x100;
constexpr int LVN_ITEMCHANGED = 0x1000;
// A list view clicked, double-clicked (on a row or on empty space), or Enter pressed on it.
constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_RETURN = -4;

class Window
{
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The window exists once its widgets were created.
    bool isCreated() const { return m_host != nullptr; }
    QWidget* host() const { return m_host; }
    bool hasItem(int id) const;

    QString itemText(int id) const;
    void setItemText(int id, const QString& text);
    void enableItem(int id, bool enable);
    bool isItemEnabled(int id) const;
    void showItem(int id, bool show);
    bool isItemVisible(int id) const;
    void checkItem(int id, int state);
    int isItemChecked(int id) const;
    void setItemFocus(int id);
    // Selects characters start..end of an edit field (-1 to the end).
    void setItemSelection(int id, int start, int end);
    // Limits what the user can type into an edit field; a longer text the window sets stays whole.
    void limitItemText(int id, int maxChars);
    // Shows an edit field's characters, or hides them behind the platform's password mask.
    void setItemTextHidden(int id, bool hidden);

    // Combo boxes and list boxes. Adding an item never changes the selection; a combo box whose
    // kSortedProperty is set keeps its items sorted without regard to case. Deleting the selected item of a
    // combo box leaves it without a selection.
    void resetContent(int id);
    int addString(int id, const QString& text);
    void deleteString(int id, int index);
    int itemCount(int id) const;
    int currentSelection(int id) const;
    void setCurrentSelection(int id, int index);
    QString itemString(int id, int index) const;
    int findStringExact(int id, const QString& text) const;

    // List views.
    void insertColumn(int id, int column, const QString& title, int width, bool centred = false);
    // Widens or narrows a column to its widest text, heading included.
    void fitColumnWidth(int id, int column);
    int insertRow(int id, int row, const QString& text);
    void setRowText(int id, int row, int column, const QString& text);
    QString rowText(int id, int row, int column) const;
    int rowCount(int id) const;
    void deleteAllRows(int id);
    int selectedRow(int id) const;
    void selectRow(int id, int row);
    // The row under a point of the screen; -1 for none.
    int rowAt(int id, const QPoint& screenPosition) const;
    // The row that has the keyboard focus; -1 for none.
    int currentRow(int id) const;
    // Where the pointer was when the notification being handled happened, in screen coordinates.
    QPoint messagePos() const { return m_messagePos; }

    // Progress bars and up-down controls (an up-down's position is its buddy's integer).
    void setRange(int id, int low, int high);
    void setPosition(int id, int position);
    int position(int id) const;

    // IP address controls: the address in host order; the result counts the fields that are not blank.
    int address(int id, uint32_t* address) const;
    void setAddress(int id, uint32_t address);
    void clearAddress(int id);

    // Timers by id; on each tick OnTimer(id) runs on the user-interface thread.
    void SetTimer(int id, int milliseconds);
    void KillTimer(int id);
    bool hasTimer(int id) const;
    virtual void OnTimer(int id);

    // Runs a function on the user-interface thread after a delay, without blocking it meanwhile; dropped
    // when the window is gone. With manual timers the delay is skipped (the order stays).
    void RunLater(int milliseconds, std::function<void()> function);

    // Posts a message from any thread; messages to one window arrive in the order posted, on the
    // user-interface thread, through OnMessage. Messages to a window that is gone are dropped.
    void PostMessage(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Posts a message that carries a record: OnMessage finds it in lParam and may read it while it runs;
    // the record is released afterwards, and also when the window is gone before the message arrives.
    void PostMessage(unsigned message, uintptr_t wParam, std::shared_ptr<const void> record);
    virtual intptr_t OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam);
    // Delivers a message at once, on the calling (user-interface) thread.
    intptr_t SendMessage(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        return OnMessage(message, wParam, lParam);
    }

    // Moves values between the controls and the members: to the controls, or back with validation
    // (false, with a prompt shown, when a value is refused).
    bool UpdateData(bool saveAndValidate);
    virtual void DoDataExchange(DataExchange& exchange);
    // Moves the members to the controls now while the window is shown, else as it is next shown: a hidden
    // window spends nothing on values nobody sees. Saving first brings the controls up to date.
    void ShowData();

    // A control's notification: a button clicked, an edit changed, a list selection changed.
    virtual void OnCommand(int id, int notification);

    // Test hook: timers no longer tick by themselves; tests fire them.
    static void SetManualTimers(bool manual);
    // The widget of a control, for the framework and for tests that click and type into it.
    QWidget* itemWidget(int id) const { return item(id); }
    // A control as its own class, for what only that class does (a graph's samples); null, with a warning,
    // when the control is missing or of another class.
    template <class Control> Control* control(int id) const
    {
        auto* widget = qobject_cast<Control*>(item(id));
        if (!widget)
            notA(id, Control::staticMetaObject.className());
        return widget;
    }

protected:
    // Called by subclasses once they created their widgets: indexes the controls, names them for
    // accessibility.
    void attach(QWidget* host);
    void detach();
    // The control of an id; a warning when the window exists but has no such control.
    QWidget* item(int id) const;
    // Warns that a control does not support an operation it was asked for.
    void unsupported(int id, const char* operation) const;
    // Warns that a control is not of the class it was asked for as.
    void notA(int id, const char* className) const;

private:
    class FocusWatch;
    class ShowWatch;
    QWidget* findItem(int id) const;
    // A list view's clicks and Enter key come back as its notifications, with where the pointer was.
    void watchListView(int id, QTreeWidget* view);
    // The list view of a control id; null, with a warning, for a control of another kind.
    QTreeWidget* listView(int id, const char* operation) const;
    void connectNotifications(int id, QWidget* widget);
    void connectCheckChanges(int id, QAbstractButton* button);

    QPointer<QWidget> m_host;
    mutable QHash<int, QPointer<QWidget>> m_items;
    std::unique_ptr<QObject> m_dispatcher;
    FocusWatch* m_focusWatch = nullptr;
    ShowWatch* m_showWatch = nullptr;
    // Members changed while hidden, not yet in the controls.
    bool m_dataPending = false;
    QHash<int, QTimer*> m_timers;
    QPoint m_messagePos;
    // While the window itself sets a check state; and the buttons whose state changed without a click yet.
    bool m_checking = false;
    QSet<int> m_unclicked;
};

} // namespace framework
