/*
 * Lets an edit happen and then judges it: a change of text runs OnKeyUpdate, which either records
 * the text as accepted or has reject restore the last accepted one. Changes made by the field
 * itself go through showText, whose flag keeps them out of that check. A key from the store is
 * held both as bytes and as text, since the text alone may not lead back to the bytes.
 */
#include "gui/key_edit.h"

#include "gui/display_text.h"
#include "profiles/key_rules.h"

CKeyEdit::CKeyEdit(QWidget* parent) : QLineEdit(parent)
{
    // textChanged, not textEdited: it follows every way the user changes the text, paste and drop included.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_updating)
            OnKeyUpdate();
    });
}

QSize CKeyEdit::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    const int longest = profiles::KeyTextLength(true, true, true) + 1;
    size.setWidth(qMax(size.width(), fontMetrics().horizontalAdvance(QString(longest, QLatin1Char('D')))));
    return size;
}

QSize CKeyEdit::minimumSizeHint() const
{
    return QSize(sizeHint().width(), QLineEdit::minimumSizeHint().height());
}

bool CKeyEdit::fits(const QString& text) const
{
    // A stored byte 0x01 shows as U+FFFD, which takes three bytes in UTF-8, so the shown text
    // cannot stand in for the key when it is measured.
    if (!m_storedBytes.empty() && text == m_storedText)
        return profiles::StoredKeyFits(m_storedBytes, m_maxLength, m_hexadecimal != 0);
    return profiles::KeyTextFits(text.toStdString(), m_maxLength, m_hexadecimal != 0);
}

void CKeyEdit::showText(const QString& text)
{
    m_updating = true;
    setText(text);
    m_updating = false;
}

void CKeyEdit::SetKeyFormat(bool wepKey, bool hexadecimal, bool longKey)
{
    m_hexadecimal = hexadecimal ? 1 : 0;
    m_maxLength = profiles::KeyTextLength(wepKey, hexadecimal, wepKey && longKey);
    if (m_acceptedText.isEmpty())
        return;
    if (!fits(m_acceptedText)) {
        m_acceptedText.clear();
        showText(QString());
        setCursorPosition(0);
    } else {
        setCursorPosition(static_cast<int>(text().size()));
    }
}

void CKeyEdit::SetKeyText(const QString& text)
{
    // Forgotten first, so that a text equal to the old one does not bring back the old bytes.
    // SetKeyBytes therefore sets its bytes after calling this method.
    m_storedBytes.clear();
    m_storedText.clear();
    showText(text);
    m_acceptedText = text;
}

void CKeyEdit::SetKeyBytes(const std::string& bytes)
{
    SetKeyText(DisplayText(bytes));
    m_storedBytes = bytes;
    m_storedText = m_acceptedText;
}

std::string CKeyEdit::GetKeyBytes() const
{
    if (!m_storedBytes.empty() && m_acceptedText == m_storedText)
        return m_storedBytes;
    return m_acceptedText.toStdString();
}

void CKeyEdit::OnKeyUpdate()
{
    const QString current = text();
    // An empty text is accepted without a check, so the field can be cleared in any format.
    if (current.isEmpty()) {
        m_acceptedText.clear();
        return;
    }
    if (!fits(current))
        return reject();
    m_acceptedText = current;
}

void CKeyEdit::reject()
{
    showText(m_acceptedText);
    setCursorPosition(static_cast<int>(m_acceptedText.size()));
}
