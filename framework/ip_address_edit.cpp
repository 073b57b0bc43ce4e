#include "framework/ip_address_edit.h"

#include "framework/digit_validators.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <array>
#include <optional>
#include <utility>

namespace framework {
namespace {

// The four bytes of a dotted address ("192.168.1.1", blanks around it allowed); nothing for other text.
std::optional<std::array<QString, 4>> DottedAddress(const QString& text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<QString, 4> bytes;
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = parts[static_cast<qsizetype>(i)];
        if (!IsByteText(bytes[i]))
            return std::nullopt;
    }
    return bytes;
}

} // namespace

// A field of the address. Typing moves between the fields as in the address control: "." or a space moves
// on once the field holds a digit (it is never inserted), a third digit moves on, Backspace in an empty
// field goes back, the arrow keys cross into the neighbouring field at a field's ends, and a dotted address
// pasted into any field fills all four.
class IpAddressEdit::Field final : public QLineEdit
{
public:
    Field(IpAddressEdit& edit, size_t index) : QLineEdit(&edit), m_edit(edit), m_index(index) {}

    // The field was entered because the previous one got its third digit: the "." a person types next
    // belongs to that move, and is swallowed even though this field holds its old text.
    void enteredByThirdDigit() { m_enteredByThirdDigit = true; }

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        m_enteredByThirdDigit = false;
        QLineEdit::focusOutEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->matches(QKeySequence::Paste)) {
            paste();
            return;
        }
        const int key = event->key();
        // A modifier pressed on its own (Shift, on layouts where "." needs it) is not yet the next key.
        if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_AltGr ||
            key == Qt::Key_Meta) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        const bool justEntered = std::exchange(m_enteredByThirdDigit, false);
        if ((key == Qt::Key_Period || key == Qt::Key_Space) && (modifiers & ~Qt::ShiftModifier) == 0) {
            if (!justEntered && !text().isEmpty())
                m_edit.enterField(m_index + 1, EnterAt::SelectAll);
            return;
        }
        if (modifiers == Qt::NoModifier && !hasSelectedText()) {
            if (key == Qt::Key_Backspace && text().isEmpty() && m_index > 0) {
                m_edit.enterField(m_index - 1, EnterAt::End);
                return;
            }
            if (key == Qt::Key_Left && cursorPosition() == 0 && m_index > 0) {
                m_edit.enterField(m_index - 1, EnterAt::End);
                return;
            }
            if (key == Qt::Key_Right && cursorPosition() == text().size() && m_index + 1 < kFields) {
                m_edit.enterField(m_index + 1, EnterAt::Start);
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu* menu = createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The menu's Paste takes a dotted address as the keyboard's does.
        if (auto* pasteAction = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
            pasteAction->disconnect();
            connect(pasteAction, &QAction::triggered, this, [this] { paste(); });
        }
        menu->popup(event->globalPos());
    }

private:
    void paste()
    {
        const QString pasted = QApplication::clipboard()->text();
        if (const auto bytes = DottedAddress(pasted)) {
            m_edit.fill(*bytes);
            return;
        }
        // Other dotted text is no address: nothing of it goes in, not even its first part. Anything else goes
        // in as typed text, and the field's validator refuses what is not a byte.
        if (!pasted.contains(QLatin1Char('.')))
            QLineEdit::paste();
    }

    IpAddressEdit& m_edit;
    const size_t m_index;
    bool m_enteredByThirdDigit = false;
};

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto* field = new Field(*this, i);
        // A field holds 0 to 255 without leading zeros, or nothing.
        field->setValidator(new ByteValidator(field));
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->setAccessibleName(QStringLiteral("Address part %1").arg(i + 1));
        layout->addWidget(field);
        m_fields[i] = field;
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // A third digit moves on to the next field, as the address control does.
            if (i + 1 < m_fields.size() && text.size() == 3 && m_fields[i]->cursorPosition() == 3) {
                enterField(i + 1, EnterAt::SelectAll);
                static_cast<Field*>(m_fields[i + 1])->enteredByThirdDigit();
            }
            emit edited();
        });
    }
    // Focus given to the control goes where typing can begin.
    setFocusProxy(m_fields[0]);
}

int IpAddressEdit::address(uint32_t* address) const
{
    uint32_t value = 0;
    int filled = 0;
    for (QLineEdit* field : m_fields) {
        const QString text = field->text();
        filled += text.isEmpty() ? 0 : 1;
        value = value << 8 | static_cast<uint32_t>(qBound(0, text.toInt(), 255));
    }
    *address = value;
    return filled;
}

void IpAddressEdit::setAddress(uint32_t address)
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(QString::number((address >> (24 - 8 * i)) & 0xff));
}

void IpAddressEdit::clear()
{
    for (QLineEdit* field : m_fields)
        field->clear();
}

void IpAddressEdit::enterField(size_t index, EnterAt where)
{
    if (index >= m_fields.size())
        return;
    QLineEdit* field = m_fields[index];
    field->setFocus(Qt::OtherFocusReason);
    switch (where) {
    case EnterAt::SelectAll:
        field->selectAll();
        break;
    case EnterAt::Start:
        field->setCursorPosition(0);
        break;
    case EnterAt::End:
        field->setCursorPosition(static_cast<int>(field->text().size()));
        break;
    }
}

void IpAddressEdit::fill(const std::array<QString, 4>& bytes)
{
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(bytes[i]);
    enterField(m_fields.size() - 1, EnterAt::End);
    emit edited();
}

} // namespace framework
