#pragma once
// A small line graph of the recent past: each line a series of values over a span of time, the newest at
// the right edge, with a legend. A line breaks at a sample without values and across a silence longer than
// the largest step it joins. The graph asks its model for samples only when it paints: it draws nothing
// while hidden, and while shown it repaints its own area once a second, since time moves on even when no
// sample comes. A screen reader reads each line's current, lowest and highest value.

#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QPainter;
class QTimer;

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
    // The samples of the span that ends at nowMs, oldest first.
    virtual std::vector<GraphSample> samples(int64_t nowMs) const = 0;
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

class Graph final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kRefreshMs = 1000;

    explicit Graph(QWidget* parent = nullptr);
    ~Graph() override;

    void setup(const GraphSetup& setup);
    // New samples: the lines are drawn now (while shown), and the refresh once a second keeps to this
    // moment, so that the window repaints the graph together with what else the new samples changed
    // instead of waking up for it separately.
    void samplesAdded();
    // Each line's current, lowest and highest value over the span, as a screen reader reads it.
    QString summaryText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The frame, the grid, the scale and the legend: drawn again only when the size or the look changes.
    void drawBackground();
    // Where the values go, inside the frame; set on resize.
    QRect plotArea() const { return m_plot; }
    void placePlot();
    void drawLines(QPainter& painter, const QRect& plot) const;

    GraphSetup m_setup;
    void refreshLines();

    QPixmap m_background;
    QRect m_plot;
    QTimer* m_refresh = nullptr;
};

} // namespace framework
