#include "framework/value_field.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace framework {

namespace {

// The desktop style, but for an edit field's panel: the base colour inside a one-pixel frame, plain fills
// that cover the whole field. Sizes, margins and the text are the style's own.
class FlatPanelStyle final : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_PanelLineEdit) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const QPalette::ColorGroup group =
            (option->state & State_Enabled) ? QPalette::Active : QPalette::Disabled;
        // The focus shows in the frame's colour, as the style shows it on edit fields.
        const QPalette::ColorRole frame =
            (option->state & State_HasFocus) ? QPalette::Highlight : QPalette::Mid;
        painter->fillRect(option->rect, option->palette.color(group, frame));
        painter->fillRect(option->rect.adjusted(1, 1, -1, -1), option->palette.color(group, QPalette::Base));
    }
};

// One for all fields, made from the application's style when the first field is made; it goes with the
// application.
QStyle* FlatStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new FlatPanelStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

} // namespace

ValueField::ValueField(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setStyle(FlatStyle());
}

bool ValueField::event(QEvent* event)
{
    const bool handled = QLineEdit::event(event);
    // A style may take the attribute away from edit fields when it polishes them.
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange)
        setAttribute(Qt::WA_OpaquePaintEvent);
    return handled;
}

} // namespace framework
