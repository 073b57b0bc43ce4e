/*
 * Moves values between controls and members in the direction fixed at construction, so the same
 * sequence of calls serves loading and saving. On a save the range and length checks look at the
 * value passed in, not at the control, so a check belongs after the transfer that fills it. The
 * first failure sets a flag that turns the later calls into no-ops, which leaves their members
 * untouched.
 */
#include "framework/data_exchange.h"

#include "framework/message_box.h"
#include "framework/window.h"

namespace framework {

void DataExchange::fail(int id, const QString& prompt)
{
    m_failed = true;
    AfxMessageBox(prompt, MB_OK | MB_ICONWARNING);
    m_window.setItemFocus(id);
    m_window.setItemSelection(id, 0, -1);
}

void DataExchange::Text(int id, int& value)
{
    if (m_failed)
        return;
    if (!m_save) {
        m_window.setItemText(id, QString::number(value));
        return;
    }
    bool ok = false;
    const int parsed = m_window.itemText(id).trimmed().toInt(&ok);
    if (!ok)
        return fail(id, QStringLiteral("Please enter an integer."));
    // Reached only when the whole text parsed: "12a" leaves the member at its former value.
    value = parsed;
}

void DataExchange::Text(int id, QString& value)
{
    if (m_failed)
        return;
    if (m_save)
        value = m_window.itemText(id);
    else
        m_window.setItemText(id, value);
}

void DataExchange::MinMaxInt(int id, int value, int low, int high)
{
    if (m_failed || !m_save)
        return;
    if (value < low || value > high)
        fail(id, QStringLiteral("Please enter an integer between %1 and %2.").arg(low).arg(high));
}

void DataExchange::MaxChars(int id, const QString& value, int count)
{
    if (m_failed)
        return;
    if (!m_save) {
        m_window.limitItemText(id, count);
        return;
    }
    if (value.size() > count)
        fail(id, QStringLiteral("Please enter no more than %1 characters.").arg(count));
}

void DataExchange::Check(int id, int& value)
{
    if (m_failed)
        return;
    if (m_save)
        value = m_window.isItemChecked(id);
    else
        m_window.checkItem(id, value);
}

void DataExchange::Radio(std::initializer_list<int> ids, int& value)
{
    if (m_failed)
        return;
    int position = 0;
    if (m_save) {
        // With ids {10, 11, 12} and 11 checked, the loop stops at position 1; with none checked
        // the -1 stays.
        value = -1;
        for (int id : ids) {
            if (m_window.isItemChecked(id) == BST_CHECKED) {
                value = position;
                break;
            }
            ++position;
        }
        return;
    }
    // Compares the position before it is incremented; a value of -1 matches none and unchecks
    // every button.
    for (int id : ids)
        m_window.checkItem(id, position++ == value ? BST_CHECKED : BST_UNCHECKED);
}

void DataExchange::CBIndex(int id, int& index)
{
    if (m_failed)
        return;
    if (m_save)
        index = m_window.currentSelection(id);
    else
        m_window.setCurrentSelection(id, index);
}

void DataExchange::CBString(int id, QString& text)
{
    Text(id, text);
}

} // namespace framework
