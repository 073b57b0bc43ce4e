/*
 * Gives marked text browsers an accessible interface that reads as a single document.
 * MarkHelpDocument installs the factory and sets a property on the browser; the factory builds the
 * interface just for browsers that carry it. The interface keeps no text, caret or selection of
 * its own: it asks the browser at each call, so it follows page changes. Offsets count characters
 * of the page's plain text, and those that place a cursor are clamped first.
 */
#include "framework/help_document.h"

#include "framework/accessible_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

namespace framework {
namespace {

// Set by MarkHelpDocument and read by the factory; a browser without it reads as false there and
// keeps its usual interface.
constexpr const char* kHelpDocumentProperty = "helpDocument";

// A document whose name is the page's title (the window's caption while there is none); its text is the
// page's text, with the caret and selection of the browser. It is read, not edited.
class HelpDocumentAccessible final : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit HelpDocumentAccessible(QTextBrowser* browser) : QAccessibleWidget(browser, QAccessible::Document)
    {
    }

    // The text interface is a second base class, so its address differs from this; the cast
    // adjusts it before it becomes a void pointer.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    // The text is the document's content: its viewport and scroll bars are not read as parts of it.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        return state;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const QString title = browser()->documentTitle();
            return title.isEmpty() ? browser()->window()->windowTitle() : title;
        }
        if (kind == QAccessible::Value)
            return {};
        return QAccessibleWidget::text(kind);
    }

    // There is at most one selection, index 0; any other index, or no selection, gives 0 and 0.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QTextCursor cursor = browser()->textCursor();
        if (selectionIndex == 0 && cursor.hasSelection()) {
            *startOffset = cursor.selectionStart();
            *endOffset = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return browser()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int) override
    {
        // textCursor() returns a copy, so the change shows only once it is set back. The caret
        // stays where it was.
        QTextCursor cursor = browser()->textCursor();
        cursor.clearSelection();
        browser()->setTextCursor(cursor);
    }
    // The anchor goes to the start and the caret to the end, so offsets may come reversed: 10 and
    // 4 put the caret at 4, and selection() then reports 4 to 10.
    void setSelection(int, int startOffset, int endOffset) override
    {
        QTextCursor cursor = cursorAt(startOffset);
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        browser()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return browser()->textCursor().position(); }
    void setCursorPosition(int position) override { browser()->setTextCursor(cursorAt(position)); }
    QString text(int startOffset, int endOffset) const override
    {
        // The end is exclusive: 3 and 7 give the four characters 3 to 6.
        return plainText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(plainText().size()); }
    QRect characterRect(int offset) const override
    {
        // The rectangle is in viewport coordinates, which shift with scrolling, while a screen
        // reader expects screen coordinates.
        const QRect rect = browser()->cursorRect(cursorAt(offset));
        return QRect(browser()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return browser()->cursorForPosition(browser()->viewport()->mapFromGlobal(point)).position();
    }
    void scrollToSubstring(int startIndex, int) override
    {
        // Scrolling works by moving the caret, which also drops a selection.
        browser()->setTextCursor(cursorAt(startIndex));
        browser()->ensureCursorVisible();
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    QTextBrowser* browser() const { return static_cast<QTextBrowser*>(widget()); }
    QString plainText() const { return browser()->document()->toPlainText(); }
    // A cursor refuses a position outside the document and stays put, so offsets are clamped
    // first: in a text of 12 characters, -3 becomes 0 and 40 becomes 12, the place after the last
    // one.
    int clamped(int offset) const { return qBound(0, offset, characterCount()); }
    QTextCursor cursorAt(int offset) const
    {
        QTextCursor cursor(browser()->document());
        cursor.setPosition(clamped(offset));
        return cursor;
    }
};

// Qt asks with the object's own class name and then those of its base classes; null leaves the
// object to other factories.
QAccessibleInterface* HelpDocumentFactory(const QString& className, QObject* object)
{
    auto* browser = qobject_cast<QTextBrowser*>(object);
    if (className != QLatin1String("QTextBrowser") || !browser ||
        !browser->property(kHelpDocumentProperty).toBool())
        return nullptr;
    return new HelpDocumentAccessible(browser);
}

} // namespace

void MarkHelpDocument(QTextBrowser* browser)
{
    InstallAccessibleFactory<&HelpDocumentFactory>();
    // One asked about before it was marked keeps a plain interface: that one goes.
    if (QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(browser))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(plain));
    // Set once the old interface is gone: the next query finds none cached and asks the factory
    // again.
    browser->setProperty(kHelpDocumentProperty, true);
    // The name comes from the page's title, so a new page means a new name. With browser as
    // context, the connection ends with it.
    QObject::connect(browser, &QTextBrowser::sourceChanged, browser, [browser] {
        QAccessibleEvent changed(browser, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    });
}

} // namespace framework
