// The Status page's signal history against the simulated adapter: what a screen reader reads of the graph
// after a walk through good and bad reception and a lost link, what it is told as new values come, and a
// graph that draws nothing while hidden and, while shown, repaints only its lines and only as samples move
// them.

#include "framework/graph.h"
#include "gui/main_sheet.h"
#include "tests/support/sheet_fixture.h"

#include <QAccessible>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>
#include <QtTest>

#include <algorithm>
#include <optional>

using testing_support::Sim;
using Status = k9172status;

namespace {

// Counts the paint events a widget receives, with the area each repaints.
class PaintCounter final : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

// What the accessibility bus is told of the graph: the descriptions it announced as changed. The platform
// of the tests has no screen reader; the bus is made active for the test, as one would make it.
QObject* g_graph = nullptr;
QStringList g_told;

void Told(QAccessibleEvent* event)
{
    if (event->object() == g_graph &&
        (event->type() == QAccessible::DescriptionChanged || event->type() == QAccessible::ValueChanged))
        g_told << event->accessibleInterface()->text(QAccessible::Description);
}

void ListenOnTheAccessibilityBus(bool listen)
{
    QAccessible::installUpdateHandler(listen ? Told : nullptr);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(listen);
}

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

    // A screen reader is told when the values it reads change: once a decoding at most, never between two
    // decodings, and not while the graph is hidden.
    void aScreenReaderIsToldOfNewValuesOnceADecoding()
    {
        QVERIFY(fixture->Settle());
        g_graph = graph;
        g_told.clear();
        ListenOnTheAccessibilityBus(true);
        const auto cleanup = qScopeGuard([] { ListenOnTheAccessibilityBus(false); });
        int decodings = 0;
        const auto follow = [&](int ticks) {
            for (int i = 0; i < ticks; ++i) {
                const size_t before = sheet->m_statusPage.history().size();
                const qsizetype told = g_told.size();
                fixture->Tick();
                QCoreApplication::processEvents();
                const bool decoded = sheet->m_statusPage.history().size() != before;
                decodings += decoded ? 1 : 0;
                QVERIFY(g_told.size() - told <= (decoded ? 1 : 0));
            }
        };
        for (const char* raw : {"30", "90"}) {
            QCOMPARE(Sim({"set", "signal", raw}).exitCode, 0);
            const qsizetype told = g_told.size();
            follow(4);
            QVERIFY(g_told.size() > told);
            QCOMPARE(g_told.last(), sheet->m_statusPage.itemText(Status::IDC_SIGNAL_HISTORY));
        }
        QVERIFY(decodings >= 4);
        QVERIFY(g_told.size() <= decodings);

        sheet->ShowWindow(false);
        const qsizetype told = g_told.size();
        QCOMPARE(Sim({"set", "signal", "30"}).exitCode, 0);
        follow(4);
        QCOMPARE(g_told.size(), told);
    }

    // The graph has no wake-up of its own: shown, it repaints its lines as samples come and move them, in the
    // poll's own tick, and between them not at all; its repaints touch nothing else of the page, nor its own
    // legend, scale and time labels. Hidden, it is not drawn, yet the samples are kept.
    void repaintsFollowTheSamplesWhileShownAndNothingWhileHidden()
    {
        QVERIFY(fixture->Settle());
        PaintCounter graphPaints(graph);
        PaintCounter pagePaints(sheet->m_statusPage.host());
        QVERIFY(graph->isVisible());
        QCoreApplication::processEvents();
        graphPaints.count = 0;
        QTest::qWait(1200); // longer than a refresh once a second would take
        QCOMPARE(graphPaints.count, 0);

        const QRect inGraph(graph->mapTo(sheet->m_statusPage.host(), QPoint(0, 0)), graph->size());
        const QRect frame = qobject_cast<framework::Graph*>(graph)->frameArea();
        // The first decoding after the wait brings a sample a pixel or more to the right of the newest: it is
        // drawn. A later one drawn within the same pixels repaints nothing.
        int decodings = 0;
        int drawn = 0;
        for (int i = 0; i < 4; ++i) {
            graphPaints.count = 0;
            graphPaints.painted = pagePaints.painted = QRegion();
            const size_t before = sheet->m_statusPage.history().size();
            fixture->Tick();
            QCoreApplication::processEvents();
            const bool decoded = sheet->m_statusPage.history().size() != before;
            decodings += decoded ? 1 : 0;
            if (!decoded)
                QCOMPARE(graphPaints.count, 0);
            if (decoded && decodings == 1)
                QVERIFY(graphPaints.count > 0);
            if (graphPaints.count > 0) {
                ++drawn;
                QVERIFY(frame.contains(graphPaints.painted.boundingRect()));
            }
            QVERIFY(!pagePaints.painted.intersects(inGraph));
        }
        QCOMPARE(decodings, 2);
        QVERIFY(drawn >= 1);

        sheet->ShowWindow(false);
        graphPaints.count = 0;
        const size_t kept = sheet->m_statusPage.history().size();
        fixture->Tick(6);
        QCoreApplication::processEvents();
        QCOMPARE(graphPaints.count, 0);
        QCOMPARE(sheet->m_statusPage.history().size(), kept + 3);

        // Another tab hides the graph as well; back on its tab it shows the samples it missed.
        sheet->ShowWindow(true);
        QTRY_VERIFY(graphPaints.count > 0);
        sheet->SetActivePage(4);
        QCoreApplication::processEvents();
        graphPaints.count = 0;
        fixture->Tick(2);
        QCoreApplication::processEvents();
        QCOMPARE(graphPaints.count, 0);
        sheet->SetActivePage(0);
        QTRY_VERIFY(graphPaints.count > 0);
    }

private:
    std::unique_ptr<testing_support::SheetFixture> fixture;
    CK9172uiDlg* sheet = nullptr;
    QWidget* graph = nullptr;
};

QTEST_MAIN(SignalHistoryTest)
#include "signal_history_test.moc"
