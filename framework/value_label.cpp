#include "framework/value_label.h"

#include "framework/accessible_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QString>

namespace framework {
namespace {

// Name: caption and value; value: the label's text; otherwise as any static text.
class ValueLabelAccessible final : public QAccessibleWidget
{
public:
    explicit ValueLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        const auto* label = static_cast<const QLabel*>(widget());
        switch (kind) {
        case QAccessible::Name:
            return ValueLabelName(label->property(kCaptionProperty).toString(), label->text());
        case QAccessible::Value:
            return label->text();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
};

QAccessibleInterface* ValueLabelFactory(const QString& className, QObject* object)
{
    auto* label = qobject_cast<QLabel*>(object);
    if (className != QLatin1String("QLabel") || !label || !label->property(kCaptionProperty).isValid())
        return nullptr;
    return new ValueLabelAccessible(label);
}

} // namespace

void MarkValueLabel(QLabel* label, const QString& caption)
{
    InstallAccessibleFactory<&ValueLabelFactory>();
    // A label that was asked about before it was marked (its text set as the form was built) keeps the
    // interface of a plain label: that one goes, and the next question gets the value label's.
    if (QAccessibleInterface* plain = QAccessible::queryAccessibleInterface(label))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(plain));
    label->setProperty(kCaptionProperty, caption);
    QAccessibleEvent changed(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

QString ValueLabelName(const QString& caption, const QString& value)
{
    if (value.isEmpty())
        return caption;
    return caption + (caption.endsWith(QLatin1Char(':')) ? QStringLiteral(" ") : QStringLiteral(": ")) +
           value;
}

} // namespace framework
