#pragma once
// The IP address control: four fields of 0 to 255, each of which may be left blank. Typing moves between
// the fields as a person types an address: "." or a space moves on, and so does a third digit (the "." typed
// right after that is swallowed, also over an address already there), Backspace in an empty field and the
// arrow keys at a field's ends cross into the neighbouring field, a pasted dotted address fills all four.

#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>

class QLineEdit;
class QString;

namespace framework {

class IpAddressEdit final : public QWidget
{
    Q_OBJECT

public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    // The address in host order; blank fields read as 0. Returns how many fields are not blank.
    int address(uint32_t* address) const;
    void setAddress(uint32_t address);
    void clear();
    QLineEdit* field(int index) const { return m_fields[static_cast<size_t>(index)]; }

signals:
    void edited();

private:
    class Field;
    static constexpr size_t kFields = 4;
    enum class EnterAt { SelectAll, Start, End };

    // Moves the focus into a field; an index past the last does nothing.
    void enterField(size_t index, EnterAt where);
    // A dotted address pasted into a field.
    void fill(const std::array<QString, kFields>& bytes);

    std::array<QLineEdit*, kFields> m_fields{};
};

} // namespace framework
