#pragma once
// A small line graph of the recent past: each line a series of values over a span of time, the newest at
// the right edge, with a legend, a value scale and time labels at the grid lines (minutes back from now). A
// line breaks at a sample without values and across a silence longer than the largest step it joins. The
// graph has no timer: the owner tells it of new samples, on which it asks its model for them and repaints its
// lines where they moved (only while shown), and tells a screen reader of values that changed.

#include <QPixmap>
#include <QPolygon>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace framework {

constexpr int kGraphMaxLines = 4;

struct GraphSample
{
    int64_t timeMs = 0;
    // False where every line breaks.
    bool present = false;
    // One value per line.
    std::array<int, kGraphMaxLines> values{};
};

struct GraphSummary
{
    // None where the newest sample is a break.
    std::optional<int> current;
    int lowest = 0;
    int highest = 0;
};

// What a graph shows. Times are milliseconds of a steady clock.
class GraphModel
{
public:
    virtual ~GraphModel() = default;
    virtual int64_t now() const = 0;
    // The samples of the span that ends at nowMs, oldest first, in place of what `into` held; its room is
    // kept for the next time.
    virtual void samples(int64_t nowMs, std::vector<GraphSample>& into) const = 0;
    // One line over the span that ends at nowMs; none where it has no value.
    virtual std::optional<GraphSummary> summary(int line, int64_t nowMs) const = 0;
};

struct GraphSetup
{
    // The lines' names (at most kGraphMaxLines), in the legend's order, and the unit that follows each value.
    QStringList lines;
    QString unit;
    int low = 0;
    int high = 100;
    int64_t spanMs = 60000;
    // The longest time between two samples that a line still joins.
    int64_t maxStepMs = 0;
    // Not owned; it outlives the graph.
    const GraphModel* model = nullptr;
};

// A text drawn beside the plot, where it is drawn.
struct GraphLabel
{
    QRect rect;
    QString text;
};

class Graph final : public QWidget
{
    Q_OBJECT
    // What a screen reader reads of the graph; the window base reads it as the control's text
    // (kSummaryProperty).
    Q_PROPERTY(QString summary READ summaryText)

public:
    explicit Graph(QWidget* parent = nullptr);
    ~Graph() override;

    void setup(const GraphSetup& setup);
    // New samples: the lines are drawn again in the same pass of the event loop (while shown), together
    // with what else the new samples changed in the window, unless they stay on the same pixels; a screen
    // reader is told when the values it reads changed.
    void samplesAdded();
    // Each line's current, lowest and highest value over the span, as a screen reader reads it.
    QString summaryText() const;

    // The frame around the lines, and the time labels below it, newest first; both follow the size.
    QRect frameArea() const { return m_frame; }
    const std::vector<GraphLabel>& timeLabels() const { return m_timeLabels; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The frame, the grid, the scale, the time labels and the legend: drawn again only when the size or the
    // look changes.
    void drawBackground();
    // The frame, the plot inside it and the time labels; set on resize and when the font changes.
    void placePlot();
    void placeTimeLabels();
    // The row of a value, clamped to the scale; the plot has been placed.
    int yOf(int value) const
    {
        return m_rows[static_cast<size_t>(std::clamp(value, m_setup.low, m_setup.high) - m_setup.low)];
    }

    // One unbroken piece of a line, in the graph's pixels.
    struct Run
    {
        int line = 0;
        QPolygon points;
        bool operator==(const Run&) const = default;
    };
    // Where the lines go at this moment.
    std::vector<Run> linesNow();
    static QRect areaOf(const std::vector<Run>& lines);
    // The lines as last placed, placed again first when the plot or the samples moved while unseen.
    void drawLines(QPainter& painter);
    void announce();

    GraphSetup m_setup;
    QPixmap m_background;
    QRect m_frame;
    // Where the values go: inside the frame, with room above the highest and below the lowest.
    QRect m_plot;
    // The row of each value from low to high, in the plot.
    std::vector<int> m_rows;
    std::vector<GraphLabel> m_timeLabels;
    // The model's samples as last read; kept for its room, which a line placing fills again every new sample.
    std::vector<GraphSample> m_samples;
    // The lines as drawn; new samples that place them where they are draw nothing.
    std::vector<Run> m_lines;
    bool m_linesPlaced = false;
    // What a screen reader was last told.
    QString m_announced;
};

} // namespace framework
