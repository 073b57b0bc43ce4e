// The Status page's signal history against the simulated adapter: what a screen reader reads of the graph
// after a walk through good and bad reception and a lost link, and a graph that draws nothing while hidden
// and repaints only itself while shown.

#include "framework/graph.h"
#include "gui/main_sheet.h"
#include "tests/support/sheet_fixture.h"

#include <QAccessible>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <optional>

using testing_support::Sim;
using Status = k9172status;

namespace {

// Counts the paint events a widget receives.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// One line as the bars showed it after each decoding: lowest, highest and the last value.
struct Seen
{
    std::optional<int> current;
    int lowest = 101;
    int highest = -1;

    void linked(int value)
    {
        current = value;
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    QString text(const QString& name) const
    {
        return QStringLiteral("%1: now %2, lowest %3%, highest %4%")
            .arg(name, current ? QString::number(*current) + QLatin1Char('%') : QStringLiteral("none"))
            .arg(lowest)
            .arg(highest);
    }
};

} // namespace

class SignalHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        testing_support::FailOnControlWarnings();
        fixture = testing_support::JoinedDemoFixture();
        QVERIFY(fixture != nullptr);
        sheet = &fixture->MakeSheet();
        graph = sheet->m_statusPage.itemWidget(Status::IDC_SIGNAL_HISTORY);
        QVERIFY(qobject_cast<framework::Graph*>(graph));
    }

    void cleanup() { fixture.reset(); }

    // The graph reads the bars' values of every decoding: after good reception, a walk away from the
    // access point and a lost link it tells the lowest and highest of each line, and no current value.
    void aScreenReaderReadsCurrentLowestAndHighest()
    {
        Seen quality, signal;
        const auto follow = [&](int ticks) {
            for (int i = 0; i < ticks; ++i) {
                const size_t before = sheet->m_statusPage.history().size();
                fixture->Tick();
                if (sheet->m_statusPage.history().size() == before)
                    continue;
                if (sheet->state().connectionState == 15) {
                    quality.linked(sheet->m_statusPage.position(Status::IDC_LINK_QUALITY_BAR));
                    signal.linked(sheet->m_statusPage.position(Status::IDC_SIGNAL_BAR));
                } else {
                    quality.current.reset();
                    signal.current.reset();
                }
            }
        };
        // From the first tick on, through the first connection's return handling.
        follow(2);
        QVERIFY(testing_support::WaitForSimState(15));
        follow(4);
        QCOMPARE(sheet->state().trayState, driver::TrayState::Connected);
        for (const char* raw : {"30", "15", "90"}) {
            QCOMPARE(Sim({"set", "signal", raw}).exitCode, 0);
            QCOMPARE(Sim({"set", "link-quality", raw}).exitCode, 0);
            follow(4);
        }
        QVERIFY(quality.lowest < quality.highest);
        QVERIFY(signal.lowest <= 45 && signal.highest >= 96);
        const QString linked = quality.text(QStringLiteral("Link Quality")) + QStringLiteral("; ") +
                               signal.text(QStringLiteral("Signal Strength"));
        QCOMPARE(sheet->m_statusPage.itemText(Status::IDC_SIGNAL_HISTORY), linked);

        QCOMPARE(Sim({"set", "connection-state", "0"}).exitCode, 0);
        follow(4);
        QVERIFY(!quality.current.has_value());
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(graph);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Chart);
        QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Last 5 Minutes"));
        QCOMPARE(face->text(QAccessible::Description), quality.text(QStringLiteral("Link Quality")) +
                                                           QStringLiteral("; ") +
                                                           signal.text(QStringLiteral("Signal Strength")));
    }

    // Hidden, the graph is not drawn and its refresh does not run, yet the samples are kept; shown, it
    // repaints once a second, and its repaints touch nothing else of the page.
    void drawsNothingWhileHiddenAndOnlyItselfWhileShown()
    {
        QVERIFY(fixture->Settle());
        auto* refresh = graph->findChild<QTimer*>();
        QVERIFY(refresh);
        PaintCounter graphPaints(graph);
        PaintCounter pagePaints(sheet->m_statusPage.host());
        PaintCounter barPaints(sheet->m_statusPage.itemWidget(Status::IDC_SIGNAL_BAR));
        QVERIFY(refresh->isActive());
        QCOMPARE(refresh->interval(), 1000);
        QTRY_VERIFY(graphPaints.count > 0);
        pagePaints.count = barPaints.count = 0;
        const int paintsBefore = graphPaints.count;
        QTRY_VERIFY_WITH_TIMEOUT(graphPaints.count >= paintsBefore + 2, 5000);
        QCOMPARE(pagePaints.count, 0);
        QCOMPARE(barPaints.count, 0);

        sheet->ShowWindow(false);
        QVERIFY(!refresh->isActive());
        graphPaints.count = 0;
        const size_t kept = sheet->m_statusPage.history().size();
        fixture->Tick(6);
        QCoreApplication::processEvents();
        QCOMPARE(graphPaints.count, 0);
        QCOMPARE(sheet->m_statusPage.history().size(), kept + 3);

        // Another tab hides the graph as well.
        sheet->ShowWindow(true);
        QVERIFY(refresh->isActive());
        QTRY_VERIFY(graphPaints.count > 0);
        sheet->SetActivePage(4);
        QVERIFY(!refresh->isActive());
        sheet->SetActivePage(0);
        QVERIFY(refresh->isActive());
    }

private:
    std::unique_ptr<testing_support::SheetFixture> fixture;
    CK9172uiDlg* sheet = nullptr;
    QWidget* graph = nullptr;
};

QTEST_MAIN(SignalHistoryTest)
#include "signal_history_test.moc"
