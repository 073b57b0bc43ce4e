#pragma once
// Data exchange between a window's controls and its members, with the framework's validation prompts.
// Loading fills the controls; saving reads them back and validates, stopping at the first failure with a
// prompt and the focus on the control at fault.

#include <QString>

#include <initializer_list>

namespace framework {

class Window;

class DataExchange final
{
public:
    DataExchange(Window& window, bool saveAndValidate) : m_window(window), m_save(saveAndValidate) {}

    bool saving() const { return m_save; }
    bool failed() const { return m_failed; }

    void Text(int id, int& value);
    void Text(int id, QString& value);
    void MinMaxInt(int id, int value, int low, int high);
    void MaxChars(int id, const QString& value, int count);
    void Check(int id, int& value);
    // A group of radio buttons, given in order: the position of the checked one, -1 when none is.
    void Radio(std::initializer_list<int> ids, int& value);
    void CBIndex(int id, int& index);
    void CBString(int id, QString& text);

private:
    void fail(int id, const QString& prompt);

    Window& m_window;
    bool m_save;
    bool m_failed = false;
};

} // namespace framework
