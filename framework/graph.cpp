#include "framework/graph.h"

#include "framework/accessible_factory.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <iterator>
#include <utility>

namespace framework {
namespace {

constexpr int kMargin = 4;
constexpr int kSwatchWidth = 18;
constexpr int64_t kMinuteMs = 60000;
constexpr int64_t kSecondMs = 1000;

// Room between the frame and the highest and lowest value, so that a line there stays apart from the frame;
// it grows with the font, as the rest of the graph does.
int Padding(const QFontMetrics& metrics)
{
    return std::max(3, metrics.height() / 4);
}

// The time between two grid lines: a minute, or a quarter of a shorter span.
int64_t GridStep(int64_t spanMs)
{
    return spanMs > kMinuteMs ? kMinuteMs : std::max<int64_t>(1, spanMs / 4);
}

QString TimeLabel(int64_t backMs, int64_t stepMs)
{
    if (backMs == 0)
        return QStringLiteral("now");
    if (stepMs % kMinuteMs == 0)
        return QStringLiteral("\u2212%1 min").arg(backMs / kMinuteMs);
    return QStringLiteral("\u2212%1 s").arg(backMs / kSecondMs);
}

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

// The points of one unbroken piece of a line. Samples that fall in one pixel column (a long span on a
// narrow graph, or samples close in time) keep only the column's first, lowest, highest and last point: the
// path through them covers the same pixels as the path through all of them, at a few points a column. The
// piece's first column starts at its highest point on the screen and its last column ends at its lowest or
// highest: a first or last value between them adds no pixel, so samples that change nothing drawn change no
// point.
class LineRun
{
public:
    // Samples in column x: the rows of the first, the highest on the screen (the smallest row), the lowest
    // and the last of them.
    void add(int x, int first, int top, int bottom, int last)
    {
        if (m_open && x == m_x) {
            m_low = std::min(m_low, top);
            m_high = std::max(m_high, bottom);
            m_last = last;
            return;
        }
        closeColumn();
        m_open = true;
        m_x = x;
        m_first = first;
        m_low = top;
        m_high = bottom;
        m_last = last;
    }

    // The points, ready to draw; the run starts empty again.
    QPolygon take()
    {
        closeColumn(false);
        return std::exchange(m_points, {});
    }

private:
    void closeColumn(bool joinsNext = true)
    {
        if (!m_open)
            return;
        m_open = false;
        const int ys[] = {m_first, m_low, m_high, m_last};
        // Nothing joins the first column to an earlier one, and nothing leaves the last.
        const int from = m_points.isEmpty() ? 1 : 0;
        const int to = joinsNext ? 4 : 3;
        for (int i = from; i < to; ++i) {
            const int y = ys[i];
            const QPoint point(m_x, y);
            if (m_points.isEmpty() || m_points.back() != point)
                m_points << point;
        }
    }

    QPolygon m_points;
    bool m_open = false;
    int m_x = 0;
    int m_first = 0;
    int m_low = 0;
    int m_high = 0;
    int m_last = 0;
};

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

Graph::Graph(QWidget* parent) : QWidget(parent)
{
    InstallAccessibleFactory<GraphAccessibleFactory>();
    // The graph fills its whole area itself: a repaint touches nothing beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

Graph::~Graph() = default;

void Graph::setup(const GraphSetup& setup)
{
    m_setup = setup;
    m_announced.clear();
    m_background = QPixmap();
    placePlot();
    update();
}

QSize Graph::sizeHint() const
{
    return {320, fontMetrics().height() * 9};
}

QSize Graph::minimumSizeHint() const
{
    return {160, fontMetrics().height() * 6};
}

// Time and the new samples move the lines only: the legend, the scale and the time labels stay as they are.
// No timer of its own: the graph is drawn again in the wake-up that brought the samples.
void Graph::samplesAdded()
{
    if (!isVisible()) {
        m_linesPlaced = false;
        return;
    }
    std::vector<Run> lines = linesNow();
    if (!m_linesPlaced || lines != m_lines) {
        // Drawn again: the rows the lines leave and the rows they reach, or all of the plot while what is
        // drawn there is not known.
        const QRect inside = m_frame.adjusted(1, 1, -1, -1);
        const QRect moved = m_linesPlaced ? areaOf(m_lines) | areaOf(lines) : inside;
        m_lines = std::move(lines);
        m_linesPlaced = true;
        update(moved & inside);
    }
    announce();
}

// The pixels a set of lines covers, with the row below each that its second stroke takes.
QRect Graph::areaOf(const std::vector<Run>& lines)
{
    QRect area;
    for (const Run& run : lines)
        area |= run.points.boundingRect().adjusted(0, 0, 0, 1);
    return area;
}

// A screen reader hears new values without having to come back to the graph; at most once per new samples,
// and only when what it reads changed.
void Graph::announce()
{
    if (!QAccessible::isActive())
        return;
    QString text = summaryText();
    if (text == m_announced)
        return;
    m_announced = std::move(text);
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

// The background is drawn again as the graph is next shown; hidden, it keeps no picture.
void Graph::hideEvent(QHideEvent* event)
{
    m_background = QPixmap();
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
        placePlot();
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
    const int height = metrics.height();
    const int padding = Padding(metrics);
    const int scaleWidth = std::max(metrics.horizontalAdvance(QString::number(m_setup.high) + m_setup.unit),
                                    metrics.horizontalAdvance(QString::number(m_setup.low) + m_setup.unit));
    // Above the frame the legend, with room for the top value's label, which is centred on its grid line;
    // below it the time labels.
    const int top = kMargin + height + std::max(kMargin, height / 2 - padding);
    m_frame = QRect(QPoint(kMargin + scaleWidth + kMargin, top),
                    QPoint(width() - 1 - kMargin, this->height() - 1 - kMargin - height - 2));
    // A line is drawn twice, a pixel apart: one more pixel of room below the lowest value.
    m_plot = m_frame.adjusted(1, 1 + padding, -1, -(2 + padding));
    const int range = std::max(1, m_setup.high - m_setup.low);
    m_rows.resize(static_cast<size_t>(std::max(0, m_setup.high - m_setup.low)) + 1);
    for (size_t step = 0; step < m_rows.size(); ++step)
        m_rows[step] = m_plot.bottom() - static_cast<int>(step) * (m_plot.height() - 1) / range;
    m_linesPlaced = false;
    placeTimeLabels();
}

// Right to left from "now", one at each grid line where it fits: a label that would touch its newer
// neighbour, or leave the graph, is left out. The left edge has none: the graph's caption gives the span.
void Graph::placeTimeLabels()
{
    m_timeLabels.clear();
    if (m_plot.width() < 2 || m_setup.spanMs <= 0)
        return;
    const QFontMetrics metrics = fontMetrics();
    const int64_t step = GridStep(m_setup.spanMs);
    int limit = m_frame.right() + 1 + kMargin;
    for (int64_t back = 0; back < m_setup.spanMs; back += step) {
        const QString text = TimeLabel(back, step);
        const int width = metrics.horizontalAdvance(text) + 1;
        const int x = m_plot.right() - static_cast<int>(back * (m_plot.width() - 1) / m_setup.spanMs);
        const int left = back == 0 ? m_frame.right() + 1 - width : x - width / 2;
        if (left < m_frame.left() || left + width + kMargin > limit)
            continue;
        m_timeLabels.push_back({QRect(left, m_frame.bottom() + 2, width, metrics.height()), text});
        limit = left;
    }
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
    const QRect plot = m_plot;
    const QFontMetrics metrics = fontMetrics();
    if (plot.width() < 2 || plot.height() < 2)
        return;

    const QColor text = palette().color(group, QPalette::Text);
    const QPen grid(palette().color(group, QPalette::Mid), 0, Qt::DotLine);
    // Four bands of values, each grid line with its value where the labels fit, else every other one.
    const int range = std::max(1, m_setup.high - m_setup.low);
    const bool everyBand = plot.height() / 4 >= metrics.height();
    for (int band = 0; band <= 4; ++band) {
        const int value = m_setup.low + band * range / 4;
        const int y = yOf(value);
        painter.setPen(grid);
        painter.drawLine(plot.left(), y, plot.right(), y);
        if (everyBand || band % 2 == 0) {
            painter.setPen(text);
            painter.drawText(
                QRect(kMargin, y - metrics.height() / 2, m_frame.left() - 2 * kMargin, metrics.height()),
                Qt::AlignRight | Qt::AlignVCenter, QString::number(value) + m_setup.unit);
        }
    }
    // A grid line at each step back from the right edge, the present, and the time labels below them.
    painter.setPen(grid);
    const int64_t step = GridStep(m_setup.spanMs);
    for (int64_t back = step; back < m_setup.spanMs; back += step) {
        const int x = plot.right() - static_cast<int>(back * (plot.width() - 1) / m_setup.spanMs);
        painter.drawLine(x, m_frame.top() + 1, x, m_frame.bottom() - 1);
    }
    painter.setPen(text);
    for (const GraphLabel& label : m_timeLabels)
        painter.drawText(label.rect, Qt::AlignCenter, label.text);
    painter.setPen(QPen(text, 0));
    // An aliased one-pixel outline covers one pixel more than the rectangle's width and height.
    painter.drawRect(m_frame.adjusted(0, 0, -1, -1));

    // The legend, above the plot: a piece of each line before its name.
    int x = m_frame.left();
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
    drawLines(painter);
    if (hasFocus()) {
        painter.setClipping(false);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 0, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

std::vector<Graph::Run> Graph::linesNow()
{
    std::vector<Run> runs;
    if (!m_setup.model || m_plot.width() < 2 || m_plot.height() < 2 || m_rows.empty())
        return runs;
    const int64_t now = m_setup.model->now();
    m_setup.model->samples(now, m_samples);
    const std::vector<GraphSample>& samples = m_samples;
    const int64_t span = std::max<int64_t>(1, m_setup.spanMs);
    const int64_t columns = m_plot.width() - 1;
    const auto lines = static_cast<size_t>(std::min<qsizetype>(m_setup.lines.size(), kGraphMaxLines));
    // One pass over the samples for all lines; each line's pieces are kept apart so that the lines are drawn
    // one after the other, each over the one before.
    std::array<LineRun, kGraphMaxLines> run;
    std::array<std::vector<Run>, kGraphMaxLines> pieces;
    const auto flush = [&] {
        for (size_t line = 0; line < lines; ++line) {
            QPolygon points = run[line].take();
            if (!points.isEmpty())
                pieces[line].push_back({static_cast<int>(line), std::move(points)});
        }
    };
    // A sample's column counts back from the newest, (now - time) * columns / span; the samples come oldest
    // first, so the column is worked out once for each column reached, and the samples after it that stay in
    // it, up to columnEnd (the last time whose column it still is), are taken together.
    const int64_t maxStep = m_setup.maxStepMs;
    std::optional<int64_t> previous;
    for (size_t i = 0; i < samples.size();) {
        const GraphSample& sample = samples[i];
        if (!sample.present || (previous && sample.timeMs - *previous > maxStep)) {
            flush();
            previous.reset();
            if (!sample.present) {
                ++i;
                continue;
            }
        }
        const int64_t back = (now - sample.timeMs) * columns / span;
        const int x = m_plot.right() - static_cast<int>(back);
        // The column holds the times t with (now - t) * columns >= back * span.
        const int64_t columnEnd = now - (back * span + columns - 1) / columns;
        size_t end = i + 1;
        while (end < samples.size() && samples[end].present && samples[end].timeMs <= columnEnd &&
               samples[end].timeMs - samples[end - 1].timeMs <= maxStep)
            ++end;
        const GraphSample& last = samples[end - 1];
        for (size_t line = 0; line < lines; ++line) {
            int lowest = sample.values[line];
            int highest = lowest;
            for (size_t k = i + 1; k < end; ++k) {
                lowest = std::min(lowest, samples[k].values[line]);
                highest = std::max(highest, samples[k].values[line]);
            }
            run[line].add(x, yOf(sample.values[line]), yOf(highest), yOf(lowest), yOf(last.values[line]));
        }
        previous = last.timeMs;
        i = end;
    }
    flush();
    for (size_t line = 0; line < lines; ++line)
        std::move(pieces[line].begin(), pieces[line].end(), std::back_inserter(runs));
    return runs;
}

void Graph::drawLines(QPainter& painter)
{
    if (!m_linesPlaced) {
        m_lines = linesNow();
        m_linesPlaced = true;
    }
    painter.setClipRect(m_frame.adjusted(1, 1, -1, -1));
    int pen = -1;
    for (const Run& run : m_lines) {
        if (run.line != pen) {
            pen = run.line;
            painter.setPen(LinePen(*this, pen));
        }
        // A line is drawn twice, a pixel apart, to be seen.
        if (run.points.size() == 1) {
            painter.drawPoint(run.points.front());
            painter.drawPoint(run.points.front() + QPoint(0, 1));
        } else {
            painter.drawPolyline(run.points);
            painter.drawPolyline(run.points.translated(0, 1));
        }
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

} // namespace framework
