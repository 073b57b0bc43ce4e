#include "framework/graph.h"

#include "framework/window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <iterator>

namespace framework {
namespace {

constexpr int kMargin = 4;
// Room inside the frame above the highest and below the lowest value, so that a line there stays visible.
constexpr int kHeadroom = 3;
constexpr int kSwatchWidth = 18;
constexpr int64_t kMinuteMs = 60000;

// Lines after the first keep a colour of their own and a dash pattern, so that they differ without colour.
// Cosmetic one-pixel pens take the painter's fast path; a line is drawn twice, a pixel apart, to be seen.
QPen LinePen(const QWidget& graph, int line)
{
    if (!graph.isEnabled())
        return QPen(graph.palette().color(QPalette::Disabled, QPalette::Text), 0,
                    line == 0 ? Qt::SolidLine : Qt::DashLine);
    static const QColor kColours[] = {QColor(0xd9, 0x6c, 0x00), QColor(0x2e, 0x8b, 0x57),
                                      QColor(0x8e, 0x44, 0xad)};
    const QColor colour = line == 0 ? graph.palette().color(QPalette::Highlight)
                                    : kColours[static_cast<size_t>(line - 1) % std::size(kColours)];
    return QPen(colour, 0, line == 0 ? Qt::SolidLine : Qt::DashLine);
}

class GraphAccessible final : public QAccessibleWidget
{
public:
    explicit GraphAccessible(Graph* graph) : QAccessibleWidget(graph, QAccessible::Chart) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description || t == QAccessible::Value)
            return static_cast<const Graph*>(widget())->summaryText();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* GraphAccessibleFactory(const QString&, QObject* object)
{
    if (auto* graph = qobject_cast<Graph*>(object))
        return new GraphAccessible(graph);
    return nullptr;
}

} // namespace

Graph::Graph(QWidget* parent) : QWidget(parent), m_refresh(new QTimer(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(GraphAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    // The graph fills its whole area itself: a repaint touches nothing beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_refresh->setInterval(kRefreshMs);
    connect(m_refresh, &QTimer::timeout, this, &Graph::refreshLines);
}

Graph::~Graph() = default;

void Graph::setup(const GraphSetup& setup)
{
    m_setup = setup;
    m_background = QPixmap();
    placePlot();
    update();
}

QSize Graph::sizeHint() const
{
    return {320, fontMetrics().height() * 8};
}

QSize Graph::minimumSizeHint() const
{
    return {160, fontMetrics().height() * 5};
}

// Time moves the lines only: the legend and the scale stay as they are.
void Graph::refreshLines()
{
    update(m_plot.adjusted(-1, -kHeadroom, 1, kHeadroom));
}

void Graph::samplesAdded()
{
    if (!isVisible())
        return;
    refreshLines();
    m_refresh->start();
}

void Graph::showEvent(QShowEvent* event)
{
    m_refresh->start();
    QWidget::showEvent(event);
}

void Graph::hideEvent(QHideEvent* event)
{
    m_refresh->stop();
    QWidget::hideEvent(event);
}

void Graph::resizeEvent(QResizeEvent* event)
{
    m_background = QPixmap();
    placePlot();
    QWidget::resizeEvent(event);
}

// The graph takes the keyboard focus so that a screen reader can be brought to it; a frame shows where it is.
void Graph::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void Graph::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void Graph::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        m_background = QPixmap();
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void Graph::placePlot()
{
    const QFontMetrics metrics = fontMetrics();
    const int scaleWidth = metrics.horizontalAdvance(QString::number(m_setup.high) + m_setup.unit);
    const int legendHeight = metrics.height() + kMargin;
    m_plot = QRect(QPoint(kMargin + scaleWidth + kMargin, kMargin + legendHeight + metrics.height() / 2),
                   QPoint(width() - 1 - kMargin, height() - 1 - kMargin - metrics.height() / 2));
}

void Graph::drawBackground()
{
    const qreal ratio = devicePixelRatioF();
    m_background = QPixmap(size() * ratio);
    m_background.setDevicePixelRatio(ratio);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    m_background.fill(palette().color(group, QPalette::Base));
    QPainter painter(&m_background);
    painter.setFont(font());
    placePlot();
    const QRect plot = plotArea();
    const QFontMetrics metrics = fontMetrics();
    if (plot.width() < 2 || plot.height() < 2)
        return;

    const QColor text = palette().color(group, QPalette::Text);
    const QColor grid = palette().color(group, QPalette::Mid);
    // Four bands of values, with the scale at their edges.
    painter.setPen(QPen(grid, 0, Qt::DotLine));
    const int range = std::max(1, m_setup.high - m_setup.low);
    for (int band = 0; band <= 4; ++band) {
        const int y = plot.bottom() - band * plot.height() / 4;
        painter.drawLine(plot.left(), y, plot.right(), y);
        if (band % 2 == 0) {
            painter.setPen(text);
            const QString value = QString::number(m_setup.low + band * range / 4) + m_setup.unit;
            painter.drawText(
                QRect(kMargin, y - metrics.height() / 2, plot.left() - 2 * kMargin, metrics.height()),
                Qt::AlignRight | Qt::AlignVCenter, value);
            painter.setPen(QPen(grid, 0, Qt::DotLine));
        }
    }
    // One mark a minute back from the right edge, the present.
    const int64_t step = m_setup.spanMs > kMinuteMs ? kMinuteMs : std::max<int64_t>(1, m_setup.spanMs / 4);
    for (int64_t back = step; back < m_setup.spanMs; back += step) {
        const int x = plot.right() - static_cast<int>(back * plot.width() / m_setup.spanMs);
        painter.drawLine(x, plot.top() - kHeadroom, x, plot.bottom() + kHeadroom);
    }
    painter.setPen(QPen(text, 0));
    painter.drawRect(plot.adjusted(-1, -kHeadroom, 0, kHeadroom - 1));

    // The legend, above the plot: a piece of each line before its name.
    int x = plot.left();
    const int y = kMargin + metrics.height() / 2;
    for (int line = 0; line < m_setup.lines.size(); ++line) {
        painter.setPen(LinePen(*this, line));
        painter.drawLine(x, y, x + kSwatchWidth, y);
        painter.drawLine(x, y + 1, x + kSwatchWidth, y + 1);
        x += kSwatchWidth + kMargin;
        painter.setPen(text);
        const QString& name = m_setup.lines[line];
        painter.drawText(QRect(x, kMargin, metrics.horizontalAdvance(name) + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        x += metrics.horizontalAdvance(name) + 3 * kMargin;
    }
}

void Graph::paintEvent(QPaintEvent* event)
{
    if (m_background.isNull() || m_background.size() != size() * devicePixelRatioF())
        drawBackground();
    QPainter painter(this);
    const QRect dirty = event->rect();
    const qreal ratio = m_background.devicePixelRatio();
    painter.drawPixmap(
        dirty, m_background,
        QRectF(dirty.x() * ratio, dirty.y() * ratio, dirty.width() * ratio, dirty.height() * ratio));
    const QRect plot = plotArea();
    if (m_setup.model && plot.width() >= 2 && plot.height() >= 2)
        drawLines(painter, plot);
    if (hasFocus()) {
        painter.setClipping(false);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 0, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void Graph::drawLines(QPainter& painter, const QRect& plot) const
{
    const int64_t now = m_setup.model->now();
    const std::vector<GraphSample> samples = m_setup.model->samples(now);
    const int64_t span = std::max<int64_t>(1, m_setup.spanMs);
    const int range = std::max(1, m_setup.high - m_setup.low);
    painter.setClipRect(plot.adjusted(0, 1 - kHeadroom, -1, kHeadroom - 2));
    QPolygon run;
    const auto flush = [&painter, &run] {
        if (run.size() == 1) {
            painter.drawPoint(run.front());
            painter.drawPoint(run.front() + QPoint(0, 1));
        } else if (run.size() > 1) {
            painter.drawPolyline(run);
            run.translate(0, 1);
            painter.drawPolyline(run);
        }
        run.clear();
    };
    const int lines = std::min<int>(static_cast<int>(m_setup.lines.size()), kGraphMaxLines);
    for (int line = 0; line < lines; ++line) {
        painter.setPen(LinePen(*this, line));
        std::optional<int64_t> previous;
        for (const GraphSample& sample : samples) {
            if (!sample.present || (previous && sample.timeMs - *previous > m_setup.maxStepMs)) {
                flush();
                previous.reset();
            }
            if (!sample.present)
                continue;
            const int value = std::clamp(sample.values[static_cast<size_t>(line)], m_setup.low, m_setup.high);
            const int x = plot.right() - static_cast<int>((now - sample.timeMs) * plot.width() / span);
            const int y = plot.bottom() - (value - m_setup.low) * plot.height() / range;
            run << QPoint(x, y);
            previous = sample.timeMs;
        }
        flush();
    }
}

QString Graph::summaryText() const
{
    if (!m_setup.model)
        return {};
    const int64_t now = m_setup.model->now();
    QStringList parts;
    for (int line = 0; line < m_setup.lines.size(); ++line) {
        const std::optional<GraphSummary> summary = m_setup.model->summary(line, now);
        const QString& name = m_setup.lines[line];
        if (!summary) {
            parts << QStringLiteral("%1: no values").arg(name);
            continue;
        }
        const QString current =
            summary->current ? QString::number(*summary->current) + m_setup.unit : QStringLiteral("none");
        parts << QStringLiteral("%1: now %2, lowest %3%5, highest %4%5")
                     .arg(name, current, QString::number(summary->lowest), QString::number(summary->highest),
                          m_setup.unit);
    }
    return parts.join(QStringLiteral("; "));
}

// The window base's graphs.
void Window::setupGraph(int id, const GraphSetup& setup)
{
    if (auto* graph = qobject_cast<Graph*>(item(id)))
        graph->setup(setup);
    else
        unsupported(id, "setupGraph");
}

void Window::graphSamplesAdded(int id)
{
    if (auto* graph = qobject_cast<Graph*>(item(id)))
        graph->samplesAdded();
    else
        unsupported(id, "graphSamplesAdded");
}

} // namespace framework
