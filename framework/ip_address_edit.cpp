#include "framework/ip_address_edit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace framework {

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto* field = new QLineEdit(this);
        static const QRegularExpression kByte(
            QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])?"));
        field->setValidator(new QRegularExpressionValidator(kByte, field));
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->setAccessibleName(QStringLiteral("Address part %1").arg(i + 1));
        layout->addWidget(field);
        m_fields[i] = field;
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            // A third digit or a dot moves on to the next field, as the address control does.
            if (i + 1 < m_fields.size() && text.size() == 3)
                m_fields[i + 1]->setFocus();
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

} // namespace framework
