// The window framework: lazy pages, validation on leaving a page, OK and Apply, controls by id, timers,
// posted messages and accessible names.

#include "framework/data_exchange.h"
#include "framework/dialog.h"
#include "framework/graph.h"
#include "framework/ip_address_edit.h"
#include "framework/level_bar.h"
#include "framework/message_box.h"
#include "framework/property_page.h"
#include "framework/property_sheet.h"
#include "framework/resources.h"
#include "framework/up_down.h"
#include "framework/value_field.h"

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

#include <algorithm>
#include <thread>

using namespace framework;

namespace {

// Ids of the controls that BuildForm makes. They are kept apart from the 1101 range of
// BuildChoiceForm, so a test can tell from the id alone which page a control is on. The number
// 1002 also stands written out in a warning pattern in
// aMissingControlOrAnUnsupportedOperationIsReported, so renumbering kName means changing that text
// too.
constexpr int kNumber = 1001;
constexpr int kName = 1002;
constexpr int kCheck = 1003;
constexpr int kCombo = 1004;
constexpr int kButton = 1005;
constexpr int kAddress = 1006;
constexpr int kList = 1007;
constexpr int kBar = 1008;
constexpr int kValue = 1009;

// Stores the id as a dynamic property on the widget. The pages and dialogs here find a control by
// this id alone, so a widget left untagged cannot be reached through itemWidget or the calls built
// on an id.
void Tag(QWidget* widget, int id)
{
    widget->setProperty(kControlIdProperty, id);
}

// Builder given to FormPage and FormDialog, run when the window is created, not when the page
// object is constructed. Each widget gets the host as its parent, so the host owns the controls
// and nothing has to be deleted here.
void BuildForm(QWidget* host)
{
    auto* layout = new QFormLayout(host);
    auto* number = new QLineEdit(host);
    Tag(number, kNumber);
    auto* numberLabel = new QLabel(QStringLiteral("&Beacon Interval"), host);
    // The buddy link is what gives the edit field its accessible name.
    // everyControlHasAnAccessibleName expects "Beacon Interval" from it, with the mnemonic "&"
    // removed.
    numberLabel->setBuddy(number);
    layout->addRow(numberLabel, number);
    auto* name = new QLineEdit(host);
    Tag(name, kName);
    auto* nameLabel = new QLabel(QStringLiteral("SSID"), host);
    nameLabel->setBuddy(name);
    layout->addRow(nameLabel, name);
    auto* check = new QCheckBox(QStringLiteral("&Encryption"), host);
    Tag(check, kCheck);
    layout->addRow(check);
    auto* combo = new QComboBox(host);
    Tag(combo, kCombo);
    // The combo box has no label beside it, so the tool tip is its only caption; the accessible
    // name "Rate" is taken from here.
    combo->setToolTip(QStringLiteral("Rate"));
    layout->addRow(combo);
    auto* button = new QPushButton(QStringLiteral("&Search"), host);
    Tag(button, kButton);
    layout->addRow(button);
    auto* address = new IpAddressEdit(host);
    Tag(address, kAddress);
    // Given a text, QFormLayout makes the label itself and sets the address control as its buddy.
    // The names "IP Address" and, for the inner fields, "IP Address, part 2" depend on that.
    layout->addRow(QStringLiteral("IP Address"), address);
    auto* list = new QTreeWidget(host);
    // A QTreeWidget starts with one column. Starting from none lets the test's insertColumn calls
    // at 0 and 1 make up the whole set of columns.
    list->setColumnCount(0);
    Tag(list, kList);
    layout->addRow(list);
    auto* bar = new QProgressBar(host);
    Tag(bar, kBar);
    layout->addRow(bar);
    auto* value = new QLabel(host);
    Tag(value, kValue);
    // The label ends in a space on purpose: the accessible name is expected to be "Sent" while the
    // value is empty and "Sent: 5  packets" once it has one, so the space must not reach the name.
    auto* valueLabel = new QLabel(QStringLiteral("Sent "), host);
    valueLabel->setBuddy(value);
    layout->addRow(valueLabel, value);
}

// Ids of the controls that BuildChoiceForm makes. The 1106 of kGraph is also written out in the
// warning pattern in controlsAsTheirOwnClass.
constexpr int kFirstRadio = 1101;
constexpr int kSecondRadio = 1102;
constexpr int kSorted = 1103;
constexpr int kBuddy = 1104;
constexpr int kUpDown = 1105;
constexpr int kGraph = 1106;

// Radios in a group, a sorted combo box, an edit with an up-down, a graph.
void BuildChoiceForm(QWidget* host)
{
    auto* layout = new QFormLayout(host);
    // A QButtonGroup is exclusive by default: checking one radio unchecks the other. That is why
    // having none checked, a choice of -1, is a case of its own in the tests.
    auto* group = new QButtonGroup(host);
    for (int id : {kFirstRadio, kSecondRadio}) {
        auto* radio = new QRadioButton(QStringLiteral("Choice %1").arg(id), host);
        Tag(radio, id);
        group->addButton(radio);
        layout->addRow(radio);
    }
    auto* sorted = new QComboBox(host);
    Tag(sorted, kSorted);
    // The mark is set while the box is still empty, so each string added later through the page
    // goes to its sorted place and not to the end.
    sorted->setProperty(kSortedProperty, true);
    layout->addRow(sorted);
    auto* buddy = new QLineEdit(host);
    Tag(buddy, kBuddy);
    auto* upDown = new UpDown(host);
    Tag(upDown, kUpDown);
    // The up-down is told its edit field by control id, not by pointer, so the field must carry
    // the same id through Tag.
    upDown->setProperty(UpDown::kBuddyIdProperty, kBuddy);
    layout->addRow(buddy, upDown);
    auto* graph = new Graph(host);
    Tag(graph, kGraph);
    auto* graphLabel = new QLabel(QStringLiteral("Last Minutes"), host);
    graphLabel->setBuddy(graph);
    layout->addRow(graphLabel, graph);
}

// Counts the paint events a widget receives.
class PaintCount final : public QObject
{
public:
    // The count belongs to the caller, who can set it back to 0 between two steps; it must outlive
    // this object. The filter sees the paints that grab() causes as well as those of the screen,
    // so a test reads the count before it takes a picture.
    PaintCount(QWidget* widget, int& count) : m_count(count) { widget->installEventFilter(this); }

    // All that the counted paints drew.
    QRegion painted;

protected:
    // Sees each event before the widget does. Returning false passes it on, so the widget still
    // paints as it would without the counter.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++m_count;
            // Regions add up over several paints until the test assigns an empty one.
            painted |= static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }

private:
    int& m_count;
};

// Two lines at one value, a sample every two seconds over five minutes.
class FlatModel final : public GraphModel
{
public:
    // Five minutes in milliseconds. The clock value below is larger than the span, so the oldest
    // sample has a positive time: 1000000 - 300000 = 700000.
    static constexpr int64_t kSpanMs = 300000;
    static constexpr int64_t kNowMs = 1000000;

    // The clock stands still, so two calls place their samples at the same times. Between two
    // calls of samplesAdded only a changed value can move a line.
    int64_t now() const override { return kNowMs; }
    void samples(int64_t nowMs, std::vector<GraphSample>& into) const override
    {
        // Replaces what the caller's vector held. The loop includes both ends, giving 300000 /
        // 2000 + 1 = 151 samples, the last exactly at nowMs. Each sample carries two values, one
        // for each line named in FlatSetup.
        into.clear();
        for (int64_t time = nowMs - kSpanMs; time <= nowMs; time += 2000)
            into.push_back({time, true, {value, value}});
    }
    std::optional<GraphSummary> summary(int, int64_t) const override
    {
        // All three figures are the one value, which is why the spoken text of this graph gives
        // the same percentage for now, lowest and highest.
        return GraphSummary{value, value, value};
    }
    int value = 100;
};

// Two lines at one value, a sample every 50 ms: many samples to each pixel column, with one sample at the
// highest value and one at the lowest.
class CrowdedModel final : public GraphModel
{
public:
    int64_t now() const override { return FlatModel::kNowMs; }
    void samples(int64_t nowMs, std::vector<GraphSample>& into) const override
    {
        into.clear();
        // 300000 / 50 + 1 = 6001 samples. On a graph 320 pixels wide that is more than 18 to a
        // pixel column, so a column has to stand for many samples at once.
        for (int64_t time = nowMs - FlatModel::kSpanMs; time <= nowMs; time += 50) {
            const int64_t back = nowMs - time;
            // Both offsets are multiples of the 50 ms step, so each is met by exactly one sample:
            // a single 100 at 200050 ms back, a single 0 at 100050 ms back, and 50 everywhere
            // else. A drawing that took only some samples of a column could miss them.
            const int value = back == 200050 ? 100 : back == 100050 ? 0 : 50;
            into.push_back({time, true, {value, value}});
        }
    }
    std::optional<GraphSummary> summary(int, int64_t) const override { return GraphSummary{50, 0, 100}; }
};

// Samples 10 ms apart, the newest now: all in the newest pixel column, the first of them the oldest. Both
// lines take the same values.
class ColumnModel final : public GraphModel
{
public:
    int64_t now() const override { return FlatModel::kNowMs; }
    void samples(int64_t nowMs, std::vector<GraphSample>& into) const override
    {
        into.clear();
        // Counts back from now so that the last value lands exactly on it. With four values the
        // times are 999970, 999980, 999990 and 1000000. The size is cast before it is multiplied,
        // to keep the arithmetic signed.
        int64_t time = nowMs - 10 * static_cast<int64_t>(values.size() - 1);
        for (const int value : values) {
            into.push_back({time, true, {value, value}});
            time += 10;
        }
    }
    std::optional<GraphSummary> summary(int, int64_t) const override { return std::nullopt; }
    std::vector<int> values;
};

// Only the address of the model is put into the setup, and the graph asks it for samples again
// later. The model must therefore live as long as the graph may still draw, and a test can change
// its values between two calls of samplesAdded.
GraphSetup FlatSetup(const GraphModel& model)
{
    GraphSetup setup;
    // Two names for the two values in each sample of the models above. They also open the parts of
    // the graph's spoken text, so controlsAsTheirOwnClass expects them word for word.
    setup.lines = {QStringLiteral("Link Quality"), QStringLiteral("Signal Strength")};
    setup.unit = QStringLiteral("%");
    setup.spanMs = FlatModel::kSpanMs;
    setup.maxStepMs = 5000;
    setup.model = &model;
    return setup;
}

// The Status page's size of graph.
QSize GraphSize()
{
    // The height is counted in lines of the application's font, so the room for the plot and the
    // labels below it grows with the font.
    return {320, QFontMetrics(QApplication::font()).height() * 9};
}

// The graph of a model, at that size, shown; false where it was not shown.
bool ShowGraph(Graph& graph, const GraphModel& model)
{
    // Set up and sized before it is shown, so the first exposure draws the final picture and a
    // paint counted afterwards comes from the test's own change. A widget that is not exposed
    // would get no paint events to count.
    graph.setup(FlatSetup(model));
    graph.resize(GraphSize());
    graph.show();
    return QTest::qWaitForWindowExposed(&graph);
}

// What the screen shows of a widget: its part of its window's backing store, not a fresh drawing.
QImage OnScreen(QWidget* widget)
{
    // The grab is made from the top-level window, so the widget's corner is translated to that
    // window's coordinates first.
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return widget->screen()
        ->grabWindow(widget->window()->winId(), at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A graph's picture, with its frame found from the picture itself: the rows and columns drawn mostly in the
// text colour.
struct GraphPicture
{
    QImage image;
    QRect frame;

    // Drawing the picture sends the graph a paint event of its own. Where paints are counted, take
    // the picture before the counter is installed, or read and reset the counter around it.
    explicit GraphPicture(Graph& graph) : image(graph.grab().toImage())
    {
        const QRgb text = graph.palette().color(QPalette::Text).rgb();
        // Counts text-coloured pixels among n, starting at (x0, y0) and moving by (dx, dy): steps
        // of (1, 0) walk along a row and (0, 1) down a column.
        const auto count = [&](int x0, int y0, int dx, int dy, int n) {
            int found = 0;
            for (int i = 0; i < n; ++i)
                found += image.pixel(x0 + i * dx, y0 + i * dy) == text ? 1 : 0;
            return found;
        };
        QList<int> rows, columns;
        for (int y = 0; y < image.height(); ++y) {
            // A frame row must have the text colour in more than half of its pixels, 161 or more
            // at a width of 320, so a few scattered pixels of that colour do not make a row part
            // of the frame.
            if (count(0, y, 1, 0, image.width()) > image.width() / 2)
                rows << y;
        }
        // Without two such rows the frame stays a null rectangle. Its isValid() is then false and
        // lineRows returns an empty list, which the tests check for.
        if (rows.size() < 2)
            return;
        for (int x = 0; x < image.width(); ++x) {
            // Columns are measured only between the top and the bottom frame rows, so whatever is
            // drawn below the frame cannot be taken for one of its sides.
            if (count(x, rows.front(), 0, 1, rows.back() - rows.front()) > (rows.back() - rows.front()) / 2)
                columns << x;
        }
        if (columns.size() >= 2)
            frame = QRect(QPoint(columns.front(), rows.front()), QPoint(columns.back(), rows.back()));
    }

    // The rows inside the frame that hold a pixel of neither the background nor the grid: the lines.
    QList<int> lineRows(const Graph& graph) const
    {
        const QRgb base = graph.palette().color(QPalette::Base).rgb();
        const QRgb grid = graph.palette().color(QPalette::Mid).rgb();
        QList<int> rows;
        // Starts one pixel inside and stops one before the far side, because the frame's own
        // colour is neither base nor grid and would otherwise count as a line.
        for (int y = frame.top() + 1; y < frame.bottom(); ++y) {
            for (int x = frame.left() + 1; x < frame.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (pixel != base && pixel != grid) {
                    // One differing pixel is enough to list the row, so blended pixels at a line's
                    // edge count too. Rows come out from top to bottom, which lets the tests use
                    // front() as the highest and back() as the lowest.
                    rows << y;
                    break;
                }
            }
        }
        return rows;
    }
};

// A page whose exchange covers a radio group and an edit field with an up-down. It records the
// notifications it gets, and acceptApply lets a test make it refuse OK although its values are
// valid.
class ChoicePage final : public PropertyPage
{
public:
    ChoicePage() : PropertyPage(201, BuildChoiceForm, QStringLiteral("Choices")) {}
    void DoDataExchange(DataExchange& dx) override
    {
        // The member holds the position in this list, not an id: 0 is the first radio, 1 the
        // second, -1 none. The starting value of 1 therefore shows the second one checked.
        dx.Radio({kFirstRadio, kSecondRadio}, choice);
        dx.Text(kBuddy, number);
        // The range check comes after the exchange that fills number, since it judges the
        // converted value. The starting 100 lies within 20 to 1000, so an untouched page passes.
        dx.MinMaxInt(kBuddy, number, 20, 1000);
    }
    void OnCommand(int id, int notification) override { commands.append({id, notification}); }
    bool OnApply() override { return acceptApply; }

    int choice = 1;
    int number = 100;
    bool acceptApply = true;
    QList<QPair<int, int>> commands;
};

// A sheet that only counts its help requests, so a test can see that F1 reaches OnHelp.
class HelpSheet final : public PropertySheet
{
public:
    HelpSheet() : PropertySheet(QStringLiteral("Sheet")) {}
    void OnHelp() override { ++helps; }
    int helps = 0;
};

// The page most tests use. It counts how often it is initialised and applied, and its exchange has
// one check of each kind: an integer range of 1 to 10 and a length of at most 8 characters.
class FormPage final : public PropertyPage
{
public:
    explicit FormPage(QString title) : PropertyPage(200, BuildForm, std::move(title)) {}

    bool OnInitDialog() override
    {
        ++inits;
        // The count is an addition only: the base class still does its own initialisation and its
        // result is passed on.
        return PropertyPage::OnInitDialog();
    }
    bool OnApply() override
    {
        ++applies;
        return true;
    }
    void DoDataExchange(DataExchange& dx) override
    {
        dx.Text(kNumber, number);
        dx.MinMaxInt(kNumber, number, 1, 10);
        dx.Text(kName, name);
        dx.MaxChars(kName, name, 8);
        dx.Check(kCheck, checked);
    }
    void OnCommand(int id, int notification) override { commands.append({id, notification}); }

    int inits = 0;
    int applies = 0;
    // The starting values, 5 and "ANY", pass both checks in DoDataExchange. A test can therefore
    // leave the page or press OK without touching it, and no prompt appears.
    int number = 5;
    QString name = QStringLiteral("ANY");
    int checked = 0;
    QList<QPair<int, int>> commands;
};

// A plain window that writes down what reaches it: timer ids, the numbers of WM_USER + 1 in order
// of arrival, and the integers that WM_USER + 2 points to.
class CountingWindow final : public Window
{
public:
    void OnTimer(int id) override { ticks.append(id); }
    intptr_t OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override
    {
        if (message == WM_USER + 1)
            received.append(static_cast<int>(wParam));
        // lParam is an address here. The integer is copied out during the call, because the posted
        // record behind it is released once the message has been handled.
        if (message == WM_USER + 2)
            records.append(*reinterpret_cast<const int*>(lParam));
        return 0;
    }
    QList<int> ticks;
    QList<int> received;
    QList<int> records;
};

// Shares BuildForm with FormPage but exchanges only the number, so the other controls exist
// without being read or checked.
class FormDialog final : public Dialog
{
public:
    FormDialog() : Dialog(300, BuildForm) {}
    void DoDataExchange(DataExchange& dx) override
    {
        dx.Text(kNumber, number);
        dx.MinMaxInt(kNumber, number, 1, 10);
    }
    int number = 3;
};

} // namespace

// Each test builds its own pages and sheet. A validation prompt does not open a box: the hook set
// in init collects its text in prompts, where the test compares it.
class FrameworkTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        prompts.clear();
        // Answers each message box at once with OK. A real box would run its own modal loop and
        // hold the test until someone closed it. Qt Test calls init before each test function and
        // each data row, so prompts starts empty every time.
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned) {
            prompts.append(text);
            return IDOK;
        });
    }
    // The hook captures this, so it is taken away again after each test function and is not left
    // pointing at a finished test object.
    void cleanup() { SetMessageBoxHook({}); }

    void pagesAreCreatedWhenFirstShown()
    {
        FormPage first(QStringLiteral("One")), second(QStringLiteral("Two"));
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        sheet.Create();
        QVERIFY(first.isCreated());
        QVERIFY(!second.isCreated());
        QCOMPARE(first.inits, 1);
        QCOMPARE(first.itemText(kNumber), QStringLiteral("5"));

        // Going to the second page also leaves the first, whose untouched values pass validation.
        // Coming back to the second later must not initialise it again: its count stays at 1.
        sheet.SetActivePage(1);
        QVERIFY(second.isCreated());
        QCOMPARE(second.inits, 1);
        sheet.SetActivePage(0);
        sheet.SetActivePage(1);
        QCOMPARE(second.inits, 1);
    }

    // Values given to a hidden page reach its controls as it is shown, on the sheet's own tab or with the
    // whole window, and not before; saving from it meanwhile keeps them (the controls are brought up to date
    // first, not read stale).
    void aHiddenPageTakesItsValuesAsItIsShown()
    {
        FormPage first(QStringLiteral("One")), second(QStringLiteral("Two"));
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        sheet.Create();
        // The window is really shown, because whether a page is visible decides if ShowData writes
        // to the controls at once or keeps the values for later.
        sheet.ShowWindow(true);
        // A page created on its first visit is shown by its layout in the next pass of the event loop.
        sheet.SetActivePage(1);
        QTRY_VERIFY(second.host()->isVisible());
        sheet.SetActivePage(0);
        // The second page has just been left. Its member changes, but its field must still show
        // "ANY" until the page is the active one again.
        second.name = QStringLiteral("SHOWN");
        second.ShowData();
        QCOMPARE(second.itemText(kName), QStringLiteral("ANY"));
        sheet.SetActivePage(1);
        QCOMPARE(second.itemText(kName), QStringLiteral("SHOWN"));

        first.name = QStringLiteral("AWAY");
        first.ShowData();
        QCOMPARE(first.itemText(kName), QStringLiteral("ANY"));
        // The field still holds "ANY" while the member holds "AWAY". Reading the controls straight
        // into the members would put "ANY" back into name, so the waiting value has to be written
        // to the field first and then read.
        QVERIFY(first.UpdateData(true));
        QCOMPARE(first.name, QStringLiteral("AWAY"));
        QCOMPARE(first.itemText(kName), QStringLiteral("AWAY"));

        // This page is now visible, so the same call writes to the field at once.
        second.name = QStringLiteral("BACK");
        second.ShowData();
        QCOMPARE(second.itemText(kName), QStringLiteral("BACK"));
        // The second page remains the sheet's active page, yet it is hidden together with its
        // window. That has to count as hidden as well, and showing the window must deliver "LATER"
        // without a change of tab.
        sheet.ShowWindow(false);
        second.name = QStringLiteral("LATER");
        second.ShowData();
        QCOMPARE(second.itemText(kName), QStringLiteral("BACK"));
        sheet.ShowWindow(true);
        QCOMPARE(second.itemText(kName), QStringLiteral("LATER"));
    }

    // A hidden sheet gives back the picture of its contents; shown again, it has one of its size, and its
    // window, title and values are as they were.
    void aHiddenSheetGivesBackItsPicture()
    {
        FormPage page(QStringLiteral("One"));
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&page);
        sheet.Create();
        sheet.ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.host()));
        // Remembered to prove that hiding keeps the same native window. Freeing the picture by
        // destroying the window would also pass the size check below, but would give a different
        // QWindow afterwards.
        QWindow* const window = sheet.host()->windowHandle();
        const QSize size = sheet.host()->size();
        QVERIFY(sheet.host()->backingStore());
        // The backing store gets its size as the window is drawn, which may be after the exposure,
        // so the comparison is retried while events run.
        QTRY_COMPARE(sheet.host()->backingStore()->size(), size);
        sheet.ShowWindow(false);
        // One pixel is allowed as well as none, so the store itself may go on existing as long as
        // it no longer holds a picture of the window's size.
        QVERIFY(sheet.host()->backingStore()->size().width() <= 1);
        sheet.ShowWindow(true);
        QVERIFY(QTest::qWaitForWindowExposed(sheet.host()));
        QTRY_COMPARE(sheet.host()->backingStore()->size(), size);
        QCOMPARE(sheet.host()->windowHandle(), window);
        QCOMPARE(sheet.host()->size(), size);
        QCOMPARE(sheet.host()->windowTitle(), QStringLiteral("Sheet"));
        QCOMPARE(page.itemText(kName), QStringLiteral("ANY"));
    }

    void okAppliesOnlyCreatedPages()
    {
        FormPage first(QStringLiteral("One")), second(QStringLiteral("Two"));
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        // DoModal blocks and creates the controls, so the user's part is queued beforehand and
        // runs inside the modal loop, when the fields and the OK button exist.
        QTimer::singleShot(0, [&] {
            first.setItemText(kNumber, QStringLiteral("7"));
            QTest::mouseClick(sheet.itemWidget(IDOK), Qt::LeftButton);
        });
        QCOMPARE(sheet.DoModal(), IDOK);
        // OK reads "7" from the field into the member and applies the first page once. The second
        // page was never visited, so it has no controls to read and must not be applied.
        QCOMPARE(first.applies, 1);
        QCOMPARE(second.applies, 0);
        QCOMPARE(first.number, 7);
    }

    void cancelEndsWithCancel()
    {
        FormPage page(QStringLiteral("One"));
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&page);
        // Queued for the modal loop as in the OK test. Cancel must end the loop without calling
        // OnApply on the page.
        QTimer::singleShot(0, [&] { QTest::mouseClick(sheet.itemWidget(IDCANCEL), Qt::LeftButton); });
        QCOMPARE(sheet.DoModal(), IDCANCEL);
        QCOMPARE(page.applies, 0);
    }

    void leavingAPageValidatesIt_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("not a number") << "abc"
                                      << "ANY"
                                      << "Please enter an integer.";
        QTest::newRow("out of range") << "42"
                                      << "ANY"
                                      << "Please enter an integer between 1 and 10.";
        QTest::newRow("too long") << "4"
                                  << "ABCDEFGHIJ"
                                  << "Please enter no more than 8 characters.";
        // Both values sit exactly on their limits, the number 10 in a range of 1 to 10 and a name
        // of 8 characters, so the row also shows that the limits themselves are allowed. An empty
        // prompt marks the row in which the page may be left.
        QTest::newRow("valid") << "10"
                               << "ABCDEFGH"
                               << "";
    }

    void leavingAPageValidatesIt()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, prompt);
        FormPage first(QStringLiteral("One")), second(QStringLiteral("Two"));
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&first);
        sheet.AddPage(&second);
        sheet.Create();
        first.setItemText(kNumber, number);
        // Loading set the 8-character limit on the field; type past it as a user pasting would not.
        qobject_cast<QLineEdit*>(first.itemWidget(kName))->setMaxLength(100);
        first.setItemText(kName, name);
        // Asking for the other page first saves and checks the present one. On a failure the sheet
        // stays at index 0 with exactly one prompt, and the second page is not even created.
        sheet.SetActivePage(1);
        if (prompt.isEmpty()) {
            QCOMPARE(sheet.GetActiveIndex(), 1);
            QVERIFY(prompts.isEmpty());
        } else {
            QCOMPARE(sheet.GetActiveIndex(), 0);
            QCOMPARE(prompts, QStringList{prompt});
            QVERIFY(!second.isCreated());
        }
    }

    void okStaysWhenTheActivePageFailsValidation()
    {
        FormPage page(QStringLiteral("One"));
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&page);
        sheet.Create();
        // 0 is just below the range of 1 to 10. OnOK is called directly, without a modal loop, and
        // must return false before any page is applied.
        page.setItemText(kNumber, QStringLiteral("0"));
        QVERIFY(!sheet.OnOK());
        QCOMPARE(page.applies, 0);
        QCOMPARE(prompts.size(), 1);
    }

    void controlsByIdAndTheirNotifications()
    {
        FormPage page(QStringLiteral("One"));
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&page);
        sheet.Create();
        page.enableItem(kName, false);
        QVERIFY(!page.isItemEnabled(kName));
        page.showItem(kCheck, false);
        QVERIFY(!page.isItemVisible(kCheck));
        page.checkItem(kCheck, BST_CHECKED);
        QCOMPARE(page.isItemChecked(kCheck), BST_CHECKED);
        page.addString(kCombo, QStringLiteral("Auto Rate"));
        page.addString(kCombo, QStringLiteral("11 M"));
        page.setCurrentSelection(kCombo, 1);
        QCOMPARE(page.currentSelection(kCombo), 1);
        // The search ignores case: "11 m" finds "11 M" at index 1.
        QCOMPARE(page.findStringExact(kCombo, QStringLiteral("11 m")), 1);
        QCOMPARE(page.itemString(kCombo, 0), QStringLiteral("Auto Rate"));
        QVERIFY(!page.hasItem(9999));
        // Reading a control that does not exist gives an empty text and does not stop the caller.
        QCOMPARE(page.itemText(9999), QString());

        QTest::mouseClick(page.itemWidget(kButton), Qt::LeftButton);
        QTest::keyClicks(page.itemWidget(kNumber), QStringLiteral("1"));
        // The button's click is the first entry, although the page was enabled, hidden, checked
        // and filled by code before it. Changes made by the program itself therefore notify
        // nothing; only the click and the typed key do.
        QCOMPARE(page.commands.first(), qMakePair(kButton, BN_CLICKED));
        QCOMPARE(page.commands.last(), qMakePair(kNumber, EN_CHANGE));
    }

    void radioGroupsExchangeTheirPosition()
    {
        ChoicePage page;
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&page);
        sheet.Create();
        QCOMPARE(page.isItemChecked(kSecondRadio), BST_CHECKED);
        // -1 must uncheck both radios, although an exclusive button group does not let a user do
        // that. A click afterwards has to work as usual and give position 0.
        page.choice = -1;
        page.UpdateData(false);
        QCOMPARE(page.isItemChecked(kFirstRadio), BST_UNCHECKED);
        QCOMPARE(page.isItemChecked(kSecondRadio), BST_UNCHECKED);
        QTest::mouseClick(page.itemWidget(kFirstRadio), Qt::LeftButton);
        QVERIFY(page.UpdateData(true));
        QCOMPARE(page.choice, 0);
        QCOMPARE(page.commands.last(), qMakePair(kFirstRadio, BN_CLICKED));
    }

    // As the platform's sorted combo box: sorted without regard to case, adding never selects, deleting the
    // selected item leaves none.
    void sortedComboBoxes()
    {
        ChoicePage page;
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&page);
        sheet.Create();
        for (const char* name : {"beta", "Gamma", "alpha", "Beta"})
            page.addString(kSorted, QString::fromLatin1(name));
        // A QComboBox on its own selects the first item put into an empty box, so this checks that
        // adding through the page undoes or prevents that.
        QCOMPARE(page.currentSelection(kSorted), -1);
        QStringList items;
        for (int i = 0; i < page.itemCount(kSorted); ++i)
            items << page.itemString(kSorted, i);
        // "beta" and "Beta" are equal without regard to case and keep the order in which they were
        // added.
        QCOMPARE(items, (QStringList{"alpha", "beta", "Beta", "Gamma"}));
        page.setCurrentSelection(kSorted, 3);
        // The new string sorts to the front and its index, 0, is returned. "Gamma" moves from 3 to
        // 4 and the selection moves with it, which is why index 4 is deleted next; the selection
        // must then become -1 and not pass to a neighbour.
        QCOMPARE(page.addString(kSorted, QStringLiteral("Aardvark")), 0);
        QCOMPARE(page.itemString(kSorted, page.currentSelection(kSorted)), QStringLiteral("Gamma"));
        page.deleteString(kSorted, 4);
        QCOMPARE(page.currentSelection(kSorted), -1);
    }

    // The arrows stay within 20..1000; typing does not, and the exchange's range check then speaks.
    void upDownStepsItsBuddyWithinItsRange()
    {
        ChoicePage page;
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&page);
        sheet.Create();
        // The bounds are given in reverse, upper first, and low() must still be 20.
        page.setRange(kUpDown, 1000, 20);
        auto* upDown = qobject_cast<UpDown*>(page.itemWidget(kUpDown));
        QCOMPARE(upDown->low(), 20);
        // The position comes from the buddy's text, into which the exchange loaded 100. One step
        // up makes it 101, and the Down key pressed in the edit field itself brings it back to
        // 100.
        QCOMPARE(page.position(kUpDown), 100);
        upDown->step(1);
        QCOMPARE(page.itemText(kBuddy), QStringLiteral("101"));
        QTest::keyClick(page.itemWidget(kBuddy), Qt::Key_Down);
        QCOMPARE(page.position(kUpDown), 100);
        // A position beyond the range is brought to its nearest end, here 1000, and not ignored.
        page.setPosition(kUpDown, 5000);
        QCOMPARE(page.itemText(kBuddy), QStringLiteral("1000"));

        page.setItemText(kBuddy, QString());
        QTest::keyClicks(page.itemWidget(kBuddy), QStringLiteral("10"));
        QCOMPARE(page.itemText(kBuddy), QStringLiteral("10"));
        QVERIFY(!page.UpdateData(true));
        QCOMPARE(prompts, QStringList{QStringLiteral("Please enter an integer between 20 and 1000.")});
        // Stepping up from 10 would give 11, which is still below the range, so the result is the
        // lower end, 20.
        upDown->step(1);
        QCOMPARE(page.itemText(kBuddy), QStringLiteral("20"));
    }

    void editFieldsTellWhenTheyReceiveTheFocus()
    {
        ChoicePage page;
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&page);
        sheet.Create();
        sheet.ShowWindow(true);
        sheet.SetForegroundWindow();
        // A widget receives focus events only while its window is active, so the test waits for
        // that before it moves the focus.
        QVERIFY(QTest::qWaitForWindowActive(sheet.host()));
        page.setItemFocus(kBuddy);
        QVERIFY(page.commands.contains(qMakePair(kBuddy, EN_SETFOCUS)));
    }

    void aPageMayRefuseApplyAndF1AsksForHelp()
    {
        ChoicePage page;
        HelpSheet sheet;
        sheet.AddPage(&page);
        sheet.Create();
        page.acceptApply = false;
        // The page's values are valid, so the refusal comes from OnApply alone. OnOK must pass it
        // on as false, and succeed once the page accepts.
        QVERIFY(!sheet.OnOK());
        page.acceptApply = true;
        QVERIFY(sheet.OnOK());
        QTest::keyClick(sheet.host(), Qt::Key_F1);
        QCOMPARE(sheet.helps, 1);
    }

    void addressesListViewsAndBars()
    {
        FormPage page(QStringLiteral("One"));
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&page);
        sheet.Create();
        // Starts at 1 so that the comparison with 0 proves the call wrote to it. The return value
        // is the number of fields filled in, not a success flag: 0 for a blank control, 4 for a
        // whole address.
        uint32_t address = 1;
        QCOMPARE(page.address(kAddress, &address), 0);
        QCOMPARE(address, 0u);
        // The first field is the highest byte: 0xC0, 0xA8, 0x01, 0x02 is 192.168.1.2.
        page.setAddress(kAddress, 0xC0A80102);
        QCOMPARE(page.address(kAddress, &address), 4);
        QCOMPARE(address, 0xC0A80102u);
        auto* edit = qobject_cast<IpAddressEdit*>(page.itemWidget(kAddress));
        edit->field(3)->clear();
        QCOMPARE(page.address(kAddress, &address), 3);
        // The first two digits give 99; a third would make 999, above 255, and is refused. The
        // change happens in an inner field but is reported under the id of the whole address
        // control.
        QTest::keyClicks(edit->field(3), QStringLiteral("999"));
        QCOMPARE(edit->field(3)->text(), QStringLiteral("99")); // a field holds 0 to 255
        QCOMPARE(page.commands.last(), qMakePair(kAddress, EN_CHANGE));
        page.clearAddress(kAddress);
        QCOMPARE(page.address(kAddress, &address), 0);

        page.insertColumn(kList, 0, QStringLiteral("SSID"), 80);
        page.insertColumn(kList, 1, QStringLiteral("BSSID"), 120);
        QCOMPARE(page.insertRow(kList, 0, QStringLiteral("Orchard")), 0);
        // Also inserted at row 0, so "Orchard" moves down to row 1, and the column text set next
        // belongs to it.
        QCOMPARE(page.insertRow(kList, 0, QStringLiteral("Millhouse")), 0);
        page.setRowText(kList, 1, 1, QStringLiteral("00:50:18:2A:11:01"));
        QCOMPARE(page.rowCount(kList), 2);
        QCOMPARE(page.rowText(kList, 1, 0), QStringLiteral("Orchard"));
        QCOMPARE(page.rowText(kList, 1, 1), QStringLiteral("00:50:18:2A:11:01"));
        QCOMPARE(page.selectedRow(kList), -1);
        page.selectRow(kList, 1);
        QCOMPARE(page.selectedRow(kList), 1);
        page.deleteAllRows(kList);
        QCOMPARE(page.rowCount(kList), 0);

        page.setRange(kBar, 0, 100);
        page.setPosition(kBar, 75);
        QCOMPARE(page.position(kBar), 75);
        // A QProgressBar ignores a value outside its range and would stay at 75. Through the page
        // the value is brought to the nearest end instead, here 0.
        page.setPosition(kBar, -4);
        QCOMPARE(page.position(kBar), 0);
    }

    // Keys as a person presses them, each going to the field that has the focus: "\b" is Backspace, "<" and
    // ">" the Left and Right arrows, "V" Ctrl+V; every other character is typed.
    void typingAnAddressAsAPersonDoes_data()
    {
        QTest::addColumn<QString>("over"); // the address the fields hold before the typing
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("127.0.0.1") << QString() << "127.0.0.1" << QString()
                                   << QStringList{"127", "0", "0", "1"};
        QTest::newRow("10.0.0.1") << QString() << "10.0.0.1" << QString() << QStringList{"10", "0", "0", "1"};
        QTest::newRow("192.168.1.1") << QString() << "192.168.1.1" << QString()
                                     << QStringList{"192", "168", "1", "1"};
        QTest::newRow("spaces move on too")
            << QString() << "10 1 2 3" << QString() << QStringList{"10", "1", "2", "3"};
        // A dot moves on only from a field that holds a digit. The first dot and the second of the
        // pair meet an empty field and do nothing, and the last has no field to go to.
        QTest::newRow("a dot before any digit stays put")
            << QString() << ".1..2.3.4." << QString() << QStringList{"1", "2", "3", "4"};
        // Two Backspaces empty the second field, the third only moves back to the first, and the
        // fourth deletes its 0. With "1" left, the 5 makes "15".
        QTest::newRow("backspace in an empty field goes back")
            << QString() << "10.20\b\b\b\b5.7" << QString() << QStringList{"15", "7", "", ""};
        // The first Left passes the 2, the second crosses to the end of the first field, so 3
        // gives "13". Right then crosses to the start of the second field, where 4 goes before the
        // 2 and gives "42".
        QTest::newRow("arrows cross the fields at their ends")
            << QString() << "1.2<<3>4" << QString() << QStringList{"13", "42", "", ""};
        // The paste happens in the second field, yet it replaces the first one's 5 too, and the
        // spaces around the address are dropped.
        QTest::newRow("a pasted address fills all four fields")
            << QString() << "5.V" << QStringLiteral(" 192.168.1.1 ") << QStringList{"192", "168", "1", "1"};
        QTest::newRow("pasted text that is no address is refused")
            << QString() << "5.V" << QStringLiteral("192.168.1") << QStringList{"5", "", "", ""};
        QTest::newRow("a pasted number goes into its field")
            << QString() << "5.V" << QStringLiteral("64") << QStringList{"5", "64", "", ""};
        // Typed over an address, as for a second test: a third digit moves on with the next field's text
        // selected, and the "." typed right after that move is swallowed, not taken for a second move.
        QTest::newRow("127.0.0.1 over 192.0.0.27")
            << "192.0.0.27"
            << "127.0.0.1" << QString() << QStringList{"127", "0", "0", "1"};
        // The fields 192 and 168 are both full after three digits, so both move on by themselves
        // and the dot after each must be swallowed. The dot after the single digit 1 does move on.
        QTest::newRow("192.168.1.1 over 127.0.0.0")
            << "127.0.0.0"
            << "192.168.1.1" << QString() << QStringList{"192", "168", "1", "1"};
        // Two digits do not move on by themselves, so here each dot does the moving. Each field
        // reached is selected, so "20" replaces "168" whole.
        QTest::newRow("10.20.30.40 over 192.168.100.200")
            << "192.168.100.200"
            << "10.20.30.40" << QString() << QStringList{"10", "20", "30", "40"};
        // 123 moves to the second field and the first dot is swallowed. The second dot moves on
        // and leaves the 2 as it was, and 4 then replaces the 3 in the third field.
        QTest::newRow("only the first dot after the move is swallowed")
            << "1.2.3.4"
            << "123..4" << QString() << QStringList{"123", "2", "4", "4"};
        // As in the row above, but the second dot now meets an empty field and stays put, so the 4
        // goes into the second field.
        QTest::newRow("a dot after three digits typed into empty fields")
            << QString() << "123..4" << QString() << QStringList{"123", "4", "", ""};
        // A field takes only what keeps it a byte: no letter, nothing over 255, no leading zero.
        QTest::newRow("letters are refused")
            << QString() << "1x2.y" << QString() << QStringList{"12", "", "", ""};
        // The 6 would make 256 and is refused, leaving 25. No move has happened at that point, so
        // the dot moves on as usual.
        QTest::newRow("nothing over 255")
            << QString() << "256.255" << QString() << QStringList{"25", "255", "", ""};
        // After a 0 the 5 is refused, since "05" would have a leading zero. A 0 alone and the 0 in
        // "10" are allowed.
        QTest::newRow("no leading zero")
            << QString() << "05.0.10" << QString() << QStringList{"0", "0", "10", ""};
    }

    void typingAnAddressAsAPersonDoes()
    {
        QFETCH(QString, over);
        QFETCH(QString, keys);
        QFETCH(QString, clipboard);
        QFETCH(QStringList, fields);
        FormPage page(QStringLiteral("One"));
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&page);
        sheet.Create();
        sheet.host()->show();
        QApplication::setActiveWindow(sheet.host());
        QVERIFY(QTest::qWaitForWindowActive(sheet.host()));
        // Set in each row, also to an empty text, so that a row does not find what an earlier one
        // left on the clipboard.
        QGuiApplication::clipboard()->setText(clipboard);
        auto* edit = qobject_cast<IpAddressEdit*>(page.itemWidget(kAddress));
        // For an empty address split gives a single empty part, so the loop below runs only when
        // there is an address, and indexes up to 3 only then.
        const QStringList before = over.split(QLatin1Char('.'));
        for (int i = 0; i < 4 && !over.isEmpty(); ++i)
            edit->field(i)->setText(before[i]);
        // Focus given as if by the Tab key has the first field's text selected, so in the rows
        // that type over an address the first digit replaces the old text.
        edit->setFocus(Qt::TabFocusReason);
        for (const QChar key : keys) {
            // Asked for again before each key, because the key before it may have moved the focus
            // to another field. The check stops the test if the focus has left the address
            // control.
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(edit->isAncestorOf(focused));
            if (key == QLatin1Char('\b'))
                QTest::keyClick(focused, Qt::Key_Backspace);
            else if (key == QLatin1Char('<'))
                QTest::keyClick(focused, Qt::Key_Left);
            else if (key == QLatin1Char('>'))
                QTest::keyClick(focused, Qt::Key_Right);
            else if (key == QLatin1Char('V'))
                QTest::keyClick(focused, Qt::Key_V, Qt::ControlModifier);
            else
                QTest::keyClicks(focused, QString(key));
        }
        QStringList shown;
        for (int i = 0; i < 4; ++i)
            shown << edit->field(i)->text();
        QCOMPARE(shown, fields);
        uint32_t address = 0;
        // The control reports the number of filled fields, so it must equal four less the blank
        // ones: three for "05.0.10", one for "123" alone.
        QCOMPARE(page.address(kAddress, &address), 4 - static_cast<int>(fields.count(QString())));
    }

    void everyControlHasAnAccessibleName()
    {
        const auto edit = [](Window& window, int id) {
            return qobject_cast<IpAddressEdit*>(window.itemWidget(id));
        };
        FormPage page(QStringLiteral("One"));
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&page);
        sheet.Create();
        const auto name = [](QWidget* widget) {
            return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
        };
        QCOMPARE(name(page.itemWidget(kNumber)), QStringLiteral("Beacon Interval"));
        QCOMPARE(name(page.itemWidget(kName)), QStringLiteral("SSID"));
        QCOMPARE(name(page.itemWidget(kCheck)), QStringLiteral("Encryption"));
        QCOMPARE(name(page.itemWidget(kCombo)), QStringLiteral("Rate"));
        QCOMPARE(name(sheet.itemWidget(IDOK)), QStringLiteral("OK"));
        // Fields are indexed from 0 but spoken from 1, so field(1) is "part 2".
        QCOMPARE(name(edit(page, kAddress)->field(1)), QStringLiteral("IP Address, part 2"));
        QCOMPARE(name(page.itemWidget(kAddress)), QStringLiteral("IP Address"));
        // A name taken from the control's own text follows the text; one from a label stays.
        page.setItemText(kButton, QStringLiteral("&Stop"));
        QCOMPARE(name(page.itemWidget(kButton)), QStringLiteral("Stop"));
        page.setItemText(kName, QStringLiteral("Orchard"));
        QCOMPARE(name(page.itemWidget(kName)), QStringLiteral("SSID"));
        // A value beside its label is heard with both, its name following the value.
        const auto value = [](QWidget* widget) {
            return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Value);
        };
        QCOMPARE(name(page.itemWidget(kValue)), QStringLiteral("Sent"));
        page.setItemText(kValue, QStringLiteral("5  packets"));
        // The name joins the label and the present value, and must be built again when the text
        // changes; the value on its own stays available beside it.
        QCOMPARE(name(page.itemWidget(kValue)), QStringLiteral("Sent: 5  packets"));
        QCOMPARE(value(page.itemWidget(kValue)), QStringLiteral("5  packets"));
        QCOMPARE(QAccessible::queryAccessibleInterface(page.itemWidget(kValue))->role(),
                 QAccessible::StaticText);
        // A combo box is heard by its caption, its current item as its value.
        page.addString(kCombo, QStringLiteral("Auto Rate"));
        page.setCurrentSelection(kCombo, 0);
        QCOMPARE(name(page.itemWidget(kCombo)), QStringLiteral("Rate"));
        QCOMPARE(value(page.itemWidget(kCombo)), QStringLiteral("Auto Rate"));
    }

    // A control's handler runs once however the user operates it: with the mouse, from the keyboard or by an
    // action on the accessibility bus; the window's own changes run none.
    void everyWayOfOperatingAControlRunsItsHandlerOnce_data()
    {
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("handled");
        QTest::newRow("check box, mouse") << kCheck << "mouse" << 1;
        QTest::newRow("check box, Space") << kCheck << "space" << 1;
        QTest::newRow("check box, toggle action") << kCheck << "toggle" << 1;
        QTest::newRow("check box, set by the window") << kCheck << "set" << 0;
        QTest::newRow("button, mouse") << kButton << "mouse" << 1;
        QTest::newRow("button, Space") << kButton << "space" << 1;
        QTest::newRow("button, press action") << kButton << "press" << 1;
        QTest::newRow("radio button, mouse") << kFirstRadio << "mouse" << 1;
        QTest::newRow("radio button, toggle action") << kFirstRadio << "toggle" << 1;
        QTest::newRow("radio button, set by the window") << kFirstRadio << "set" << 0;
        // A click on a radio that is already checked changes no state but must still be reported
        // once. A handler run only on a change of state would miss it.
        QTest::newRow("checked radio button, mouse") << kSecondRadio << "mouse" << 1;
    }

    void everyWayOfOperatingAControlRunsItsHandlerOnce()
    {
        QFETCH(int, control);
        QFETCH(QString, how);
        QFETCH(int, handled);
        FormPage form(QStringLiteral("One"));
        ChoicePage choices;
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&form);
        sheet.AddPage(&choices);
        sheet.Create();
        // Visiting the second page creates its controls, which itemWidget needs. Returning to the
        // first leaves both pages created.
        sheet.SetActivePage(1);
        sheet.SetActivePage(0);
        const bool onForm = control == kCheck || control == kButton;
        // The lookups work through the common base class, but each page class keeps its own list
        // of commands, so that list is chosen by onForm again further down.
        Window& page = onForm ? static_cast<Window&>(form) : static_cast<Window&>(choices);
        QWidget* widget = page.itemWidget(control);
        QAccessibleActionInterface* actions =
            QAccessible::queryAccessibleInterface(widget)->actionInterface();
        if (how == QLatin1String("mouse"))
            QTest::mouseClick(widget, Qt::LeftButton);
        else if (how == QLatin1String("space"))
            QTest::keyClick(widget, Qt::Key_Space);
        else if (how == QLatin1String("toggle"))
            actions->doAction(QAccessibleActionInterface::toggleAction());
        else if (how == QLatin1String("press"))
            actions->doAction(QAccessibleActionInterface::pressAction());
        else
            page.checkItem(control, BST_CHECKED);
        // The check box and the first radio start unchecked and the second radio starts checked,
        // so each must end checked. A push button keeps no state and stays unchecked.
        QCOMPARE(page.isItemChecked(control), control == kButton ? BST_UNCHECKED : BST_CHECKED);
        const auto clicks = [&] {
            const auto& commands = onForm ? form.commands : choices.commands;
            return static_cast<int>(std::count_if(commands.begin(), commands.end(), [&](const auto& command) {
                return command.second == BN_CLICKED;
            }));
        };
        // An action may take effect only later, from the event loop, so the first click is waited
        // for. The further pass of events and the exact comparison then catch a handler that runs
        // twice, or one that runs in the rows expecting 0.
        if (handled > 0)
            QTRY_COMPARE(clicks(), handled);
        QCoreApplication::processEvents();
        QCOMPARE(clicks(), handled);
        const auto& commands = onForm ? form.commands : choices.commands;
        // Nothing may arrive under another id, for instance from the radio that lost its check
        // when the first was chosen.
        for (const auto& command : commands)
            QCOMPARE(command.first, control);
    }

    // A radio group is one Tab stop, at its checked button, or at its first while none is checked.
    void aRadioGroupIsOneTabStopAtItsCheckedButton()
    {
        ChoicePage page;
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&page);
        sheet.Create();
        const auto stops = [&] {
            QList<int> ids;
            for (int id : {kFirstRadio, kSecondRadio}) {
                // The Tab bit is tested on its own, so a radio that can still be focused by a
                // click, but not by Tab, is not counted as a stop.
                if (page.itemWidget(id)->focusPolicy() & Qt::TabFocus)
                    ids << id;
            }
            return ids;
        };
        QCOMPARE(stops(), QList<int>{kSecondRadio});
        page.choice = 0;
        page.UpdateData(false);
        QCOMPARE(stops(), QList<int>{kFirstRadio});
        // With none checked the group must still be reachable by keyboard, so the stop falls back
        // to the first radio.
        page.choice = -1;
        page.UpdateData(false);
        QCOMPARE(stops(), QList<int>{kFirstRadio});
        QTest::mouseClick(page.itemWidget(kSecondRadio), Qt::LeftButton);
        QCOMPARE(stops(), QList<int>{kSecondRadio});
    }

    // A control as its own class: the widget, or null with a warning when it is of another class. A graph's
    // item text is what a screen reader reads of it.
    void controlsAsTheirOwnClass()
    {
        ChoicePage page;
        PropertySheet sheet(QStringLiteral("Sheet"));
        sheet.AddPage(&page);
        sheet.Create();
        FlatModel model;
        Graph* graph = page.control<Graph>(kGraph);
        QVERIFY(graph);
        QCOMPARE(graph, page.itemWidget(kGraph));
        graph->setup(FlatSetup(model));
        QCOMPARE(page.itemText(kGraph),
                 QStringLiteral("Link Quality: now 100%, lowest 100%, highest 100%; "
                                "Signal Strength: now 100%, lowest 100%, highest 100%"));
        QCOMPARE(page.control<UpDown>(kUpDown), page.itemWidget(kUpDown));
        // The expected warning has to be announced before the call that causes it. Qt Test fails
        // the function if a message announced this way never comes, so the warning itself is
        // tested along with the null result.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^window control: control 1106 \\(framework::Graph\\) .* is not a "
                                 "QLineEdit")));
        QCOMPARE(page.control<QLineEdit>(kGraph), nullptr);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^window control: .* no control 4242")));
        QCOMPARE(page.control<Graph>(4242), nullptr);
    }

    // At the highest and the lowest value both lines stay inside the frame with room between them and it,
    // at the usual size and at the smallest.
    void graphLinesStayApartFromTheFrame_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("value");
        const int line = QFontMetrics(QApplication::font()).height();
        // Each size is run at both ends of the value range. Heights are in font lines, since the
        // labels below the plot take their room from the height.
        for (const QSize size : {QSize(320, line * 9), QSize(160, line * 6), QSize(600, line * 20)}) {
            const QString name = QStringLiteral("%1x%2 at ").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(name + QStringLiteral("100 %"))) << size << 100;
            QTest::newRow(qPrintable(name + QStringLiteral("0 %"))) << size << 0;
        }
    }

    void graphLinesStayApartFromTheFrame()
    {
        QFETCH(QSize, size);
        QFETCH(int, value);
        FlatModel model;
        model.value = value;
        Graph graph;
        graph.setup(FlatSetup(model));
        graph.resize(size);
        // The graph is never shown here; taking its picture is enough to lay it out and draw it.
        const GraphPicture picture(graph);
        QVERIFY(picture.frame.isValid());
        const QList<int> rows = picture.lineRows(graph);
        QVERIFY(!rows.isEmpty());
        // Two rows of one line drawn twice, the other over it.
        QCOMPARE(rows.size(), 2);
        // A difference above 2 leaves at least two clear rows between the frame and the line.
        QVERIFY2(
            rows.front() - picture.frame.top() > 2,
            qPrintable(QStringLiteral("frame at %1, line at %2").arg(picture.frame.top()).arg(rows.front())));
        QVERIFY2(picture.frame.bottom() - rows.back() > 2,
                 qPrintable(
                     QStringLiteral("frame at %1, line at %2").arg(picture.frame.bottom()).arg(rows.back())));
    }

    // New samples repaint the lines only when they move a line; samples that land on the pixels drawn
    // already repaint nothing.
    void newSamplesRepaintOnlyWhatMoved()
    {
        FlatModel model;
        model.value = 50;
        Graph graph;
        QVERIFY(ShowGraph(graph, model));
        // Taken before the counter is installed, so the paint it causes is not counted.
        const QList<int> before = GraphPicture(graph).lineRows(graph);
        int paints = 0;
        PaintCount counter(&graph, paints);
        graph.samplesAdded();
        // An update is only queued by samplesAdded; running the events delivers a repaint if there
        // is one, so a count of 0 afterwards means none was asked for.
        QCoreApplication::processEvents();
        QCOMPARE(paints, 0);
        model.value = 80;
        graph.samplesAdded();
        QCoreApplication::processEvents();
        QCOMPARE(paints, 1);
        // Copied before the next picture, which draws the whole graph and would add all of it to
        // the counter's region.
        const QRegion painted = counter.painted;
        const QList<int> after = GraphPicture(graph).lineRows(graph);
        QVERIFY(after != before);
        // Drawn again: the rows the lines left and the rows they reached, across the plot; not the rows
        // below, where a line at 20 would be.
        const QRect frame = graph.frameArea();
        for (const int row : before + after) {
            for (const int x : {frame.left() + 2, frame.center().x(), frame.right() - 2})
                QVERIFY2(painted.contains(QPoint(x, row)), qPrintable(QStringLiteral("row %1").arg(row)));
        }
        FlatModel low;
        low.value = 20;
        // A second graph of the same size, never shown, tells on which rows a line at 20 would
        // lie. Those rows must be outside the repainted region, so repainting the whole plot does
        // not pass.
        Graph lowGraph;
        lowGraph.setup(FlatSetup(low));
        lowGraph.resize(graph.size());
        for (const int row : GraphPicture(lowGraph).lineRows(lowGraph))
            QVERIFY(!painted.contains(QPoint(frame.center().x(), row)));
    }

    // Where many samples share a pixel column, the lines still reach the highest and the lowest of them:
    // exactly as far as a line that stays at that value.
    void crowdedColumnsKeepTheirExtremes()
    {
        const QSize size = GraphSize();
        const auto rowsOf = [&size](const GraphModel& model) {
            Graph graph;
            graph.setup(FlatSetup(model));
            graph.resize(size);
            const GraphPicture picture(graph);
            return picture.lineRows(graph);
        };
        FlatModel top, middle, bottom;
        top.value = 100;
        middle.value = 50;
        bottom.value = 0;
        const QList<int> crowded = rowsOf(CrowdedModel());
        QVERIFY(!crowded.isEmpty());
        // Compared with flat graphs of the same size, not with computed pixel rows: the single
        // sample of 100 must reach the top row of a line that is 100 throughout, and likewise the
        // 0 at the bottom.
        QCOMPARE(crowded.front(), rowsOf(top).front());
        QCOMPARE(crowded.back(), rowsOf(bottom).back());
        for (const int row : rowsOf(middle))
            QVERIFY2(crowded.contains(row), qPrintable(QStringLiteral("row %1").arg(row)));
    }

    // The samples of one pixel column are drawn from the column's highest value to its lowest: a first or a
    // last sample between them, as when the oldest leaves the span and a new one comes, repaints nothing.
    void crowdedColumnRepaintsOnlyForItsExtremes()
    {
        ColumnModel model;
        // In one column these samples span 20 to 80. The next set changes the first to 60 and the
        // last to 40, both still within that span, so the picture stays the same and no paint may
        // follow.
        model.values = {50, 20, 80, 50};
        Graph graph;
        QVERIFY(ShowGraph(graph, model));
        const QList<int> before = GraphPicture(graph).lineRows(graph);
        int paints = 0;
        PaintCount counter(&graph, paints);
        model.values = {60, 20, 80, 40};
        graph.samplesAdded();
        QCoreApplication::processEvents();
        QCOMPARE(paints, 0);
        QCOMPARE(GraphPicture(graph).lineRows(graph), before);
        // The picture taken just above was counted as a paint, so the count starts again before
        // the lowest sample goes from 20 to 10, which does lengthen the drawn column.
        paints = 0;
        model.values = {60, 10, 80, 40};
        graph.samplesAdded();
        QCoreApplication::processEvents();
        QCOMPARE(paints, 1);
        QVERIFY(GraphPicture(graph).lineRows(graph) != before);
    }

    // A level bar fills from the start of the layout's direction, in proportion to its value, and draws all
    // of its area itself, so that a new value leaves nothing beneath it to be drawn; a screen reader reads it
    // as a progress bar.
    void levelBarFillsFromItsStart_data()
    {
        // -1 stands for a bar that was reset and has no value, which is not the same as a value of
        // 0: the bar is empty in both, but only the second has a value text.
        QTest::addColumn<int>("value");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<int>("filled");
        QTest::newRow("reset") << -1 << Qt::LeftToRight << 0;
        QTest::newRow("lowest") << 0 << Qt::LeftToRight << 0;
        QTest::newRow("a quarter") << 25 << Qt::LeftToRight << 25;
        QTest::newRow("highest") << 100 << Qt::LeftToRight << 100;
        QTest::newRow("a quarter, right to left") << 25 << Qt::RightToLeft << 25;
    }

    void levelBarFillsFromItsStart()
    {
        QFETCH(int, value);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(int, filled);
        LevelBar bar;
        bar.setLayoutDirection(direction);
        bar.setRange(0, 100);
        // A hundred pixels inside the frame and its margin.
        bar.resize(104, 20);
        if (value < 0)
            bar.reset();
        else
            bar.setValue(value);
        bar.ensurePolished();
        QVERIFY(bar.testAttribute(Qt::WA_OpaquePaintEvent));
        const QImage image = bar.grab().toImage();
        const QRgb fill = bar.palette().color(QPalette::Highlight).rgb();
        QList<int> columns;
        for (int x = 0; x < image.width(); ++x) {
            // One row through the middle is enough, as it is clear of the frame above and below.
            // The matching columns are collected from left to right.
            if (image.pixel(x, image.height() / 2) == fill)
                columns << x;
        }
        QCOMPARE(columns.size(), filled);
        // The 100 inner pixels are columns 2 to 101. From left to right the fill begins at 2; from
        // right to left a fill of 25 begins at 102 - 25 = 77 and ends at 101.
        if (filled > 0)
            QCOMPARE(columns.front(), direction == Qt::LeftToRight ? 2 : 102 - filled);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
        QVERIFY(accessible && accessible->valueInterface());
        QCOMPARE(accessible->role(), QAccessible::ProgressBar);
        QCOMPARE(accessible->valueInterface()->maximumValue().toInt(), 100);
        if (value >= 0) {
            QCOMPARE(accessible->valueInterface()->currentValue().toInt(), value);
            QCOMPARE(accessible->text(QAccessible::Value), QString::number(value));
        } else {
            // A bar without a value must not be read out as 0.
            QVERIFY(accessible->text(QAccessible::Value).isEmpty());
        }
    }

    // A new value repaints the strip between the old and the new end of the fill, and nothing where the fill
    // keeps its width; what is then on the screen is the whole bar drawn afresh.
    void levelBarRepaintsOnlyWhereTheFillMoved_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QRect>("grown");
        QTest::addColumn<QRect>("emptied");
        // A value of 250 fills 25 pixels, columns 2 to 26, and 505 fills 50, columns 2 to 51, so
        // the grown strip is 27 to 51. At 400 the fill is 2 to 41, all of which the reset clears.
        // Rows 2 to 17 lie inside the frame and margin of a bar 20 high.
        QTest::newRow("left to right")
            << Qt::LeftToRight << QRect(QPoint(27, 2), QPoint(51, 17)) << QRect(QPoint(2, 2), QPoint(41, 17));
        // The same widths counted from the right edge, column 101: 25 pixels begin at 77 and 50 at
        // 52, so the strip is 52 to 76, and 40 pixels begin at 62.
        QTest::newRow("right to left") << Qt::RightToLeft << QRect(QPoint(52, 2), QPoint(76, 17))
                                       << QRect(QPoint(62, 2), QPoint(101, 17));
    }

    void levelBarRepaintsOnlyWhereTheFillMoved()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QRect, grown);
        QFETCH(QRect, emptied);
        QWidget window;
        window.setLayoutDirection(direction);
        auto* bar = new LevelBar(&window);
        // A hundred pixels inside the frame and its margin, a pixel for every ten steps.
        bar->setRange(0, 1000);
        bar->setGeometry(0, 0, 104, 20);
        bar->setValue(250);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        int paints = 0;
        PaintCount counter(bar, paints);
        // The screen shows what a fresh drawing of the bar shows; that drawing's own paint is not counted.
        const auto shownAsDrawn = [&] {
            const bool same = OnScreen(bar) == bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
            paints = 0;
            counter.painted = QRegion();
            return same;
        };
        bar->setValue(505);
        QCoreApplication::processEvents();
        QCOMPARE(paints, 1);
        QCOMPARE(counter.painted, QRegion(grown));
        QCOMPARE(bar->value(), 505);
        QVERIFY(shownAsDrawn());
        // 509 still fills 50 pixels, so the value changes without a repaint. 2000 is outside the
        // range and is ignored, which leaves 509 as the value.
        bar->setValue(509);
        bar->setValue(2000);
        QCoreApplication::processEvents();
        QCOMPARE(paints, 0);
        QCOMPARE(bar->value(), 509);
        bar->setValue(400);
        QCoreApplication::processEvents();
        QCOMPARE(paints, 1);
        QVERIFY(shownAsDrawn());
        // Goes from a fill of 40 pixels to none, so exactly the emptied area is drawn again, in
        // one paint.
        bar->reset();
        QCoreApplication::processEvents();
        QCOMPARE(paints, 1);
        QCOMPARE(counter.painted, QRegion(emptied));
        QVERIFY(shownAsDrawn());
    }

    // A value field draws all of its area itself, a frame around the base colour with its text inside, so
    // that a new value repaints the field alone; it stays a read-only edit field, for the keyboard (select
    // and copy) and for a screen reader.
    void valueFieldDrawsAllOfItsArea()
    {
        ValueField field;
        field.setText(QStringLiteral("Connected to 00:50:18:2A:11:01"));
        // Twice the width its text asks for, so there is bare background at the right, where a
        // pixel is later compared with the base colour.
        field.resize(field.sizeHint().width() * 2, field.sizeHint().height());
        field.ensurePolished();
        QVERIFY(field.testAttribute(Qt::WA_OpaquePaintEvent));
        QVERIFY(field.isReadOnly());
        const QImage image = field.grab().toImage();
        const QRgb frame = field.palette().color(QPalette::Mid).rgb();
        const QRgb base = field.palette().color(QPalette::Base).rgb();
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
            QCOMPARE(image.pixel(corner), frame);
        QCOMPARE(image.pixel(right - 2, bottom / 2), base);
        int text = 0;
        // Looks along the middle row between the two sides of the frame. A single pixel that is
        // not background shows that the text was drawn.
        for (int x = 1; x < right; ++x)
            text += image.pixel(x, bottom / 2) != base ? 1 : 0;
        QVERIFY(text > 0);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&field);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QVERIFY(accessible->state().readOnly);
        QCOMPARE(accessible->text(QAccessible::Value), field.text());
    }

    // Below the frame, the time back from now at the grid lines: "now" at the right edge, the minutes back at
    // their grid lines where they fit, never overlapping, each drawn where it is placed.
    void graphTimeLabels_data()
    {
        // Only the usual size must show each label; at the smallest some may be left out, and the
        // test then asks for at least two, none overlapping.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("all");
        const int line = QFontMetrics(QApplication::font()).height();
        QTest::newRow("usual size") << QSize(320, line * 9) << true;
        QTest::newRow("smallest") << QSize(160, line * 6) << false;
    }

    void graphTimeLabels()
    {
        QFETCH(QSize, size);
        QFETCH(bool, all);
        FlatModel model;
        Graph graph;
        graph.setup(FlatSetup(model));
        graph.resize(size);
        const GraphPicture picture(graph);
        const std::vector<GraphLabel>& labels = graph.timeLabels();
        QVERIFY(labels.size() >= 2);
        QCOMPARE(labels.front().text, QStringLiteral("now"));
        QCOMPARE(labels.front().rect.right(), picture.frame.right());
        if (all) {
            QStringList texts;
            for (const GraphLabel& label : labels)
                texts << label.text;
            // The labels run from the newest to the oldest, thus from right to left. The sign is
            // the real minus character U+2212, not a hyphen, and the left edge at five minutes has
            // no label.
            QCOMPARE(texts, QStringList({"now", "\u22121 min", "\u22122 min", "\u22123 min", "\u22124 min"}));
        }
        const QRgb base = graph.palette().color(QPalette::Base).rgb();
        const QRgb grid = graph.palette().color(QPalette::Mid).rgb();
        for (size_t i = 0; i < labels.size(); ++i) {
            const GraphLabel& label = labels[i];
            QVERIFY2(label.rect.left() >= picture.frame.left() && graph.rect().contains(label.rect),
                     qPrintable(label.text));
            QVERIFY2(label.rect.top() > picture.frame.bottom(), qPrintable(label.text));
            // Since the order is right to left, each label must end before the one listed ahead of
            // it begins.
            if (i > 0)
                QVERIFY2(label.rect.right() < labels[i - 1].rect.left(), qPrintable(label.text));
            bool drawn = false;
            for (int y = label.rect.top(); y <= label.rect.bottom() && !drawn; ++y) {
                for (int x = label.rect.left(); x <= label.rect.right() && !drawn; ++x)
                    drawn = picture.image.pixel(x, y) != base;
            }
            QVERIFY2(drawn, qPrintable(label.text));
            // A label between the edges sits under its grid line.
            const int centre = label.rect.center().x();
            // A label touching either side of the frame may have been shifted to fit, so only
            // those clear of both sides are held to their grid line. One pixel to each side is
            // allowed, as the centre of a rectangle is rounded.
            if (label.rect.left() > picture.frame.left() && label.rect.right() < picture.frame.right()) {
                bool gridLine = false;
                for (int x = centre - 1; x <= centre + 1; ++x) {
                    for (int y = picture.frame.top() + 1; y < picture.frame.bottom(); ++y)
                        gridLine = gridLine || picture.image.pixel(x, y) == grid;
                }
                QVERIFY2(gridLine, qPrintable(label.text));
            }
        }
    }

    void iconsDrawAtEverySize()
    {
        for (int id : {128, 136, 138, 193, 168}) {
            const QIcon icon = LoadIcon(id);
            QVERIFY2(!icon.isNull(), qPrintable(QString::number(id)));
            for (int size : {16, 22, 32, 48}) {
                const QImage image = icon.pixmap(size, size).toImage();
                QCOMPARE(image.width(), size);
                int opaque = 0;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x)
                        opaque += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
                }
                // More than an eighth of the picture must be mostly opaque: over 32 pixels at size
                // 16 and over 288 at size 48. An icon that loads but draws next to nothing at some
                // size fails here.
                QVERIFY2(opaque > size * size / 8,
                         qPrintable(QStringLiteral("icon %1 at %2").arg(id).arg(size)));
            }
        }
    }

    void timersTickByIdUntilKilled()
    {
        CountingWindow window;
        window.SetTimer(7, 5);
        QTRY_VERIFY(window.ticks.size() >= 2);
        QVERIFY(window.ticks.count(7) == window.ticks.size());
        window.KillTimer(7);
        const auto seen = window.ticks.size();
        // Six times the 5 ms interval, so a timer that was still running would have added ticks by
        // the end of the wait.
        QTest::qWait(30);
        QCOMPARE(window.ticks.size(), seen);

        // Manual timers are a setting of the class, not of one window. Under it timer 8 is
        // registered, as hasTimer shows, but does not tick by itself. It is switched back at the
        // end because it would otherwise last into the tests that follow.
        Window::SetManualTimers(true);
        window.SetTimer(8, 1);
        QTest::qWait(20);
        QCOMPARE(window.ticks.size(), seen);
        QVERIFY(window.hasTimer(8));
        Window::SetManualTimers(false);
    }

    void postedMessagesArriveInOrderOnTheUserInterfaceThread()
    {
        CountingWindow window;
        // All the messages are posted from another thread and the thread has ended before any is
        // looked at. They wait in this thread's queue and are handled only while QTRY_COMPARE runs
        // the event loop.
        std::thread worker([&] {
            for (int i = 0; i < 200; ++i)
                window.PostMessage(WM_USER + 1, static_cast<uintptr_t>(i));
        });
        worker.join();
        QTRY_COMPARE(window.received.size(), 200);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(window.received[i], i);
    }

    void postedRecordsAreReleasedAfterReadingOrWhenTheWindowIsGone()
    {
        std::weak_ptr<const int> read;
        std::weak_ptr<const int> dropped;
        {
            CountingWindow window;
            auto record = std::make_shared<const int>(7);
            read = record;
            // The only strong reference is moved into the message, so the weak pointer expires
            // exactly when the message lets go of the record. It must last until OnMessage has
            // read it, although the posting thread has already ended.
            std::thread([&] { window.PostMessage(WM_USER + 2, 0, std::move(record)); }).join();
            QTRY_COMPARE(window.records, QList<int>{7});
            QVERIFY(read.expired());

            auto late = std::make_shared<const int>(8);
            dropped = late;
            // No events run before the window goes out of scope, so this message is never handled.
            // Its record has to be released all the same.
            window.PostMessage(WM_USER + 2, 0, std::move(late));
        }
        QVERIFY(dropped.expired());
    }

    void aMissingControlOrAnUnsupportedOperationIsReported()
    {
        PropertySheet sheet(QStringLiteral("Sheet"));
        FormPage page(QStringLiteral("Form"));
        sheet.AddPage(&page);
        sheet.Create();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^window control: .* no control 4242")));
        page.enableItem(4242, false);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^window control: control 1002 .*setRange")));
        // Control 1002 is a line edit, which has no range. The call must leave a warning naming
        // the control and the operation, and the page goes on working.
        page.setRange(kName, 0, 10);
        QVERIFY(!page.hasItem(4242));
    }

    void dialogOkValidatesAndCancelLeaves()
    {
        FormDialog dialog;
        // Runs inside the modal loop. The first OnOK refuses 99 with one prompt and keeps the
        // dialog open; the second accepts 9 and ends the loop with IDOK.
        QTimer::singleShot(0, [&] {
            dialog.setItemText(kNumber, QStringLiteral("99"));
            dialog.OnOK();
            QVERIFY(dialog.isCreated());
            dialog.setItemText(kNumber, QStringLiteral("9"));
            dialog.OnOK();
        });
        QCOMPARE(dialog.DoModal(), IDOK);
        QCOMPARE(dialog.number, 9);
        QCOMPARE(prompts, QStringList{QStringLiteral("Please enter an integer between 1 and 10.")});

        // The same dialog object is run a second time, so it must be possible to open it again
        // after it has been closed with OK.
        QTimer::singleShot(0, [&] { dialog.OnCancel(); });
        QCOMPARE(dialog.DoModal(), IDCANCEL);
    }

private:
    // Texts of the message boxes since init, in the order they came up.
    QStringList prompts;
};

// Creates the QApplication before the test object and its data tables, which need it for the font
// height and for the widgets.
QTEST_MAIN(FrameworkTest)
#include "framework_test.moc"
