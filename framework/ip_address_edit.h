#pragma once
// The IP address control: four fields of 0 to 255, each of which may be left blank.

#include <QWidget>

#include <array>
#include <cstdint>

class QLineEdit;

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
    std::array<QLineEdit*, 4> m_fields{};
};

} // namespace framework
