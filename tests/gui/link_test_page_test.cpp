// The Link Test page of the real main sheet, connected to the simulated adapter, sending real echo requests
// in a network namespace of the test's own in which only loopback is up. Requests go to 127.0.0.1 only.

#include "framework/ip_address_edit.h"
#include "gui/main_sheet.h"
#include "tests/support/private_network.h"
#include "tests/support/sheet_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

#include <chrono>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace framework;
using namespace std::chrono_literals;
using Page = k9172linktest;
using driver::TrayState;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kContinuous = 5;

// Set in main, before any thread starts: empty when the process is in its private network.
QString g_noPrivateNetwork;

bool IgnoreEchoRequests(bool ignore)
{
    return testing_support::WriteSysctl("net/ipv4/icmp_echo_ignore_all", ignore ? "1" : "0");
}

} // namespace

class LinkTestPageTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (!g_noPrivateNetwork.isEmpty())
            QSKIP(qPrintable(g_noPrivateNetwork));
        testing_support::FailOnControlWarnings();
        QVERIFY(IgnoreEchoRequests(false));
        fixture = std::make_unique<testing_support::SheetFixture>();
        QVERIFY(fixture->sim()->ready());
        sniffer = std::make_unique<testing_support::RequestSniffer>();
        QVERIFY(sniffer->Open());
    }

    void cleanup()
    {
        fixture.reset();
        sniffer.reset();
        testing_support::SetNetRaw(true);
    }

    void everyControlIsNamedAndReachedByKeyboard()
    {
        QVERIFY(openPage());
        Page& page = linkTest();
        for (int id : Page::kControls) {
            QWidget* control = page.itemWidget(id);
            QVERIFY2(!testing_support::AccessibleName(control).isEmpty(), qPrintable(QString::number(id)));
            // The up-downs step from their fields' Up and Down keys; the address takes the focus in its
            // fields.
            if (id != Page::IDC_PROGRESS && id != Page::IDC_HOST_ADDRESS &&
                id != Page::IDC_PACKET_SIZE_SPIN && id != Page::IDC_PACKET_COUNT_SPIN)
                QVERIFY2(control->focusPolicy() & Qt::TabFocus, qPrintable(QString::number(id)));
        }
        // The start gives the fields their defaults and the test count its rows.
        QCOMPARE(page.itemText(Page::IDC_PACKET_SIZE), QStringLiteral("32"));
        QCOMPARE(page.itemText(Page::IDC_PACKET_COUNT), QStringLiteral("1"));
        QCOMPARE(page.itemCount(Page::IDC_TEST_COUNT), 6);
        QCOMPARE(page.itemString(Page::IDC_TEST_COUNT, kContinuous), QStringLiteral("continuous"));
        QCOMPARE(page.itemText(Page::IDC_TEST_COUNT), QStringLiteral("1"));
        QVERIFY(page.isItemEnabled(Page::IDC_PACKET_SIZE_SPIN));
    }

    void aTestRunsToItsEnd_data()
    {
        QTest::addColumn<bool>("ignoreEcho");
        QTest::addColumn<int>("packets");
        QTest::addColumn<int>("testCount");
        QTest::addColumn<QString>("cycles");
        QTest::addColumn<QStringList>("packetTexts"); // sent, received, lost
        QTest::addColumn<QString>("timeouts");
        QTest::addColumn<QStringList>("timingPatterns"); // minimum, maximum, average
        const QString fewMs = QStringLiteral("Less than 1 ms|\\d+  ms");
        QTest::newRow("loopback answers 3 packets x 5")
            << false << 3 << 1 << "5" << QStringList{"15  packets", "15  packets", "0  packets"} << "0%"
            << QStringList{fewMs, QStringLiteral("\\d+  ms"), fewMs};
        // No round trip was measured: no time is shown.
        QTest::newRow("echo ignored: every packet times out")
            << true << 2 << 0 << "1" << QStringList{"2  packets", "0  packets", "2  packets"} << "100%"
            << QStringList{"", "", ""};
    }

    void aTestRunsToItsEnd()
    {
        QFETCH(bool, ignoreEcho);
        QFETCH(int, packets);
        QFETCH(int, testCount);
        QFETCH(QString, cycles);
        QFETCH(QStringList, packetTexts);
        QFETCH(QString, timeouts);
        QFETCH(QStringList, timingPatterns);
        QVERIFY(IgnoreEchoRequests(ignoreEcho));
        QVERIFY(openPage());
        Page& page = linkTest();
        enterTest(page, QString::number(packets), testCount);
        clickStart(page);
        QCOMPARE(page.itemText(Page::IDC_START_TEST), QStringLiteral("Stop Test"));
        QVERIFY(page.isItemEnabled(Page::IDC_START_TEST));
        for (int id : {Page::IDC_HOST_ADDRESS, Page::IDC_PACKET_SIZE, Page::IDC_PACKET_SIZE_SPIN,
                       Page::IDC_PACKET_COUNT, Page::IDC_PACKET_COUNT_SPIN, Page::IDC_TEST_COUNT})
            QVERIFY2(!page.isItemEnabled(id), qPrintable(QString::number(id)));

        QTRY_COMPARE_WITH_TIMEOUT(page.itemText(Page::IDC_START_TEST), QStringLiteral("Start Test"), 30000);
        QCOMPARE(page.itemText(Page::IDC_CYCLES_DONE), cycles);
        QCOMPARE(packetTexts, (QStringList{page.itemText(Page::IDC_SENT), page.itemText(Page::IDC_RECEIVED),
                                           page.itemText(Page::IDC_LOST)}));
        QCOMPARE(page.itemText(Page::IDC_TIMEOUTS), timeouts);
        const int timing[] = {Page::IDC_MINIMUM, Page::IDC_MAXIMUM, Page::IDC_AVERAGE};
        for (int i = 0; i < 3; ++i) {
            const QRegularExpression pattern(QRegularExpression::anchoredPattern(timingPatterns[i]));
            QVERIFY2(pattern.match(page.itemText(timing[i])).hasMatch(),
                     qPrintable(page.itemText(timing[i])));
        }
        QCOMPARE(page.position(Page::IDC_PROGRESS), 100);
        // A screen reader hears each value with its meaning.
        const struct
        {
            int id;
            const char* caption;
        } values[] = {{Page::IDC_CYCLES_DONE, "Round Trip Tests Performed:"},
                      {Page::IDC_MINIMUM, "Minimum"},
                      {Page::IDC_MAXIMUM, "Maximum"},
                      {Page::IDC_AVERAGE, "Average"},
                      {Page::IDC_TIMEOUTS, "Timeout"},
                      {Page::IDC_SENT, "Sent"},
                      {Page::IDC_RECEIVED, "Recevied"},
                      {Page::IDC_LOST, "Lost"}};
        for (const auto& value : values) {
            QWidget* control = page.itemWidget(value.id);
            const QString text = page.itemText(value.id);
            const QString caption = QLatin1String(value.caption);
            QCOMPARE(testing_support::AccessibleValue(control), text);
            // "Sent: 5  packets"; "Round Trip Tests Performed: 5"; the caption alone while blank.
            const QString separator = caption.endsWith(QLatin1Char(':')) ? " " : ": ";
            QCOMPARE(testing_support::AccessibleName(control),
                     text.isEmpty() ? caption : caption + separator + text);
        }
        QCOMPARE(sniffer->WaitForRequests(packetTexts[0].split(' ').first().toInt() + 1, 200ms),
                 packetTexts[0].split(' ').first().toInt());
        QVERIFY(!page.TestRunning());
        QVERIFY(page.isItemEnabled(Page::IDC_PACKET_SIZE));
        QVERIFY(fixture->messages.isEmpty());

        // The host stays for the next test, and the statistics can be copied from the keyboard.
        uint32_t address = 0;
        QCOMPARE(page.address(Page::IDC_HOST_ADDRESS, &address), 4);
        QCOMPARE(address, kLoopback);
        QWidget* sent = page.itemWidget(Page::IDC_SENT);
        sent->setFocus();
        QTest::keyClick(sent, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(sent, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), packetTexts[0]);
    }

    void stopInCycleTwoOfFive()
    {
        QVERIFY(IgnoreEchoRequests(true));
        QVERIFY(openPage());
        Page& page = linkTest();
        enterTest(page, QStringLiteral("2"), 1);
        clickStart(page);
        // The third request is the first of cycle 2: the first cycle has been counted and shown by then.
        QTRY_COMPARE_WITH_TIMEOUT(sniffer->WaitForRequests(3, 10ms), 3, 10000);
        QCOMPARE(page.itemText(Page::IDC_CYCLES_DONE), QStringLiteral("1"));
        QCOMPARE(statistics(page), (QStringList{"", "", "", "100%", "2 packets", "0 packets", "2 packets"}));
        QCOMPARE(page.position(Page::IDC_PROGRESS), 20);
        QVERIFY(page.TestRunning());

        // The third packet, cut short in its wait, was neither answered nor lost: it counts nowhere.
        clickStart(page);
        QVERIFY(page.TestRunning()); // until the worker has ended
        QVERIFY(!page.isItemEnabled(Page::IDC_START_TEST));
        QTRY_COMPARE_WITH_TIMEOUT(page.itemText(Page::IDC_START_TEST), QStringLiteral("Start Test"), 10000);
        QVERIFY(!page.TestRunning());
        QCOMPARE(statistics(page),
                 (QStringList{"", "", "", "100%", "2  packets", "0  packets", "2  packets"}));
        QCOMPARE(page.itemText(Page::IDC_CYCLES_DONE), QStringLiteral("1"));
        // A stopped test did not run its course: the bar keeps the share of results it showed.
        QCOMPARE(page.position(Page::IDC_PROGRESS), 20);
        QVERIFY(page.isItemEnabled(Page::IDC_START_TEST));
        QCOMPARE(sniffer->WaitForRequests(4, 300ms), 3);

        // The next test counts its cycles and packets from 0.
        QVERIFY(IgnoreEchoRequests(false));
        enterTest(page, QStringLiteral("1"), 1);
        clickStart(page);
        QTRY_COMPARE_WITH_TIMEOUT(page.itemText(Page::IDC_START_TEST), QStringLiteral("Start Test"), 10000);
        QCOMPARE(page.itemText(Page::IDC_CYCLES_DONE), QStringLiteral("5"));
        QCOMPARE(page.itemText(Page::IDC_SENT), QStringLiteral("5  packets"));
        QCOMPARE(page.itemText(Page::IDC_RECEIVED), QStringLiteral("5  packets"));
        QCOMPARE(page.itemText(Page::IDC_TIMEOUTS), QStringLiteral("0%"));
    }

    // Mended: Stop before any result counts nothing and says so alike in every packet text; the bar stays
    // where the results left it.
    void stopBeforeAnyResult()
    {
        QVERIFY(IgnoreEchoRequests(true));
        QVERIFY(openPage());
        Page& page = linkTest();
        enterTest(page, QStringLiteral("1"), kContinuous);
        clickStart(page);
        QTRY_COMPARE_WITH_TIMEOUT(sniffer->WaitForRequests(1, 10ms), 1, 10000);
        clickStart(page);
        QTRY_COMPARE_WITH_TIMEOUT(page.itemText(Page::IDC_START_TEST), QStringLiteral("Start Test"), 10000);
        QCOMPARE(statistics(page), (QStringList{"", "", "", "0%", "0  packets", "0  packets", "0  packets"}));
        QCOMPARE(page.position(Page::IDC_PROGRESS), 0);
    }

    // A test to a host that answers, stopped while a request waits: the request cut short is counted
    // neither as sent nor as lost.
    void stopAfterRepliesLosesNoPacket()
    {
        QVERIFY(openPage());
        Page& page = linkTest();
        enterTest(page, QStringLiteral("1"), kContinuous);
        clickStart(page);
        QTRY_VERIFY_WITH_TIMEOUT(Count(page.itemText(Page::IDC_RECEIVED)) >= 10, 10000);
        // From here on a request waits its whole second: Stop lands in that wait once the wire is quiet.
        QVERIFY(IgnoreEchoRequests(true));
        int seen = -1;
        const auto quiet = [&] {
            const int now = sniffer->WaitForRequests(INT_MAX, 20ms);
            return std::exchange(seen, now) == now;
        };
        QTRY_VERIFY_WITH_TIMEOUT(quiet(), 10000);
        QVERIFY(page.TestRunning());
        clickStart(page);
        QTRY_COMPARE_WITH_TIMEOUT(page.itemText(Page::IDC_START_TEST), QStringLiteral("Start Test"), 10000);
        QVERIFY(Count(page.itemText(Page::IDC_SENT)) >= 10);
        QCOMPARE(page.itemText(Page::IDC_RECEIVED), page.itemText(Page::IDC_SENT));
        QCOMPARE(page.itemText(Page::IDC_LOST), QStringLiteral("0  packets"));
        QCOMPARE(page.itemText(Page::IDC_TIMEOUTS), QStringLiteral("0%"));
        QVERIFY(fixture->messages.isEmpty());
    }

    // While a test runs, the poll leaves Start/Stop and the inputs as the test set them, whatever the
    // adapter does; its end sets them for the adapter's state then.
    void thePollLeavesARunningTestsControls_data()
    {
        QTest::addColumn<int>("testCount");
        QTest::addColumn<bool>("echoError");
        QTest::addColumn<QStringList>("simCommands"); // each followed by two ticks
        QTest::addColumn<QList<int>>("trayStates");   // after each command
        QTest::addColumn<bool>("enabledAfter");
        const int connected = static_cast<int>(TrayState::Connected);
        const int notConnected = static_cast<int>(TrayState::NotConnected);
        const int noAdapter = static_cast<int>(TrayState::NoAdapter);
        QTest::newRow("adapter unplugged in a continuous test")
            << kContinuous << false << QStringList{"unplug"} << QList<int>{noAdapter} << false;
        QTest::newRow("disconnected in the last cycle")
            << 0 << false << QStringList{"set connection-state 3"} << QList<int>{notConnected} << false;
        QTest::newRow("disconnected and back in the last cycle")
            << 0 << false << QStringList{"set connection-state 3", "set connection-state 15"}
            << QList<int>{notConnected, connected} << true;
        // The error ends the test after its cycle, not before.
        QTest::newRow("state changes after an echo error")
            << kContinuous << true << QStringList{"set connection-state 3", "set connection-state 15"}
            << QList<int>{notConnected, connected} << true;
    }

    void thePollLeavesARunningTestsControls()
    {
        QFETCH(int, testCount);
        QFETCH(bool, echoError);
        QFETCH(QStringList, simCommands);
        QFETCH(QList<int>, trayStates);
        QFETCH(bool, enabledAfter);
        QVERIFY(IgnoreEchoRequests(true));
        QVERIFY(openPage());
        Page& page = linkTest();
        enterTest(page, QStringLiteral("100"), testCount);
        clickStart(page);
        QTRY_COMPARE_WITH_TIMEOUT(sniffer->WaitForRequests(1, 10ms), 1, 10000);
        const QString reason = QStringLiteral("no ICMP socket");
        if (echoError)
            page.OnEchoError(reason.toStdString());
        for (qsizetype i = 0; i < simCommands.size(); ++i) {
            std::vector<std::string> args;
            for (const QString& word : simCommands[i].split(QLatin1Char(' ')))
                args.push_back(word.toStdString());
            QCOMPARE(testing_support::Sim(args).exitCode, 0);
            fixture->Tick(2);
            QCOMPARE(static_cast<int>(fixture->sheet().state().trayState), trayStates[i]);
            QCOMPARE(page.itemText(Page::IDC_START_TEST), QStringLiteral("Stop Test"));
            QVERIFY(page.isItemEnabled(Page::IDC_START_TEST));
            for (int id : {Page::IDC_HOST_ADDRESS, Page::IDC_PACKET_SIZE, Page::IDC_PACKET_SIZE_SPIN,
                           Page::IDC_PACKET_COUNT, Page::IDC_PACKET_COUNT_SPIN, Page::IDC_TEST_COUNT})
                QVERIFY2(!page.isItemEnabled(id), qPrintable(QString::number(id)));
            QVERIFY(page.TestRunning());
        }

        clickStart(page);
        QTRY_COMPARE_WITH_TIMEOUT(page.itemText(Page::IDC_START_TEST), QStringLiteral("Start Test"), 10000);
        QVERIFY(!page.TestRunning());
        QCOMPARE(page.isItemEnabled(Page::IDC_START_TEST), enabledAfter);
        QCOMPARE(page.isItemEnabled(Page::IDC_PACKET_SIZE), enabledAfter);
        QCOMPARE(fixture->messages, echoError ? QStringList{reason} : QStringList{});
    }

    void refusedValuesStartNoTest_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("packets");
        QTest::addColumn<int>("addressFields");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<int>("focus");
        const QString sizeRange = QStringLiteral("Please enter an integer between 32 and 65500.");
        const QString invalid = QStringLiteral("IP Address is invalid");
        QTest::newRow("packet size 20") << "20"
                                        << "1" << 4 << QStringList{sizeRange} << int{Page::IDC_PACKET_SIZE};
        QTest::newRow("packet size 65501")
            << "65501"
            << "1" << 4 << QStringList{sizeRange} << int{Page::IDC_PACKET_SIZE};
        QTest::newRow("101 packets") << "32"
                                     << "101" << 4
                                     << QStringList{QStringLiteral(
                                            "Please enter an integer between 1 and 100.")}
                                     << int{Page::IDC_PACKET_COUNT};
        QTest::newRow("packet size not a number")
            << "3x"
            << "1" << 4 << QStringList{QStringLiteral("Please enter an integer.")}
            << int{Page::IDC_PACKET_SIZE};
        QTest::newRow("last address field empty")
            << "32"
            << "1" << 3 << QStringList{invalid} << int{Page::IDC_HOST_ADDRESS};
        QTest::newRow("no address, and size 20")
            << "20"
            << "1" << 0 << QStringList{sizeRange, invalid} << int{Page::IDC_HOST_ADDRESS};
    }

    void refusedValuesStartNoTest()
    {
        QFETCH(QString, size);
        QFETCH(QString, packets);
        QFETCH(int, addressFields);
        QFETCH(QStringList, prompts);
        QFETCH(int, focus);
        QVERIFY(openPage());
        Page& page = linkTest();
        enterTest(page, packets, kContinuous);
        page.setItemText(Page::IDC_PACKET_SIZE, size);
        auto* address = qobject_cast<IpAddressEdit*>(page.itemWidget(Page::IDC_HOST_ADDRESS));
        for (int field = addressFields; field < 4; ++field)
            address->field(field)->clear();
        clickStart(page);
        QCOMPARE(fixture->messages, prompts);
        QWidget* focused = page.host()->window()->focusWidget();
        // Where typing goes on: the field at fault, or a field of the address.
        QVERIFY(qobject_cast<QLineEdit*>(focused));
        QVERIFY(page.itemWidget(focus) == focused || page.itemWidget(focus)->isAncestorOf(focused));
        QCOMPARE(page.itemText(Page::IDC_START_TEST), QStringLiteral("Start Test"));
        QVERIFY(!page.TestRunning());
        QCOMPARE(page.itemText(Page::IDC_SENT), QString());
        QCOMPARE(sniffer->WaitForRequests(1, 200ms), 0);
    }

    void withoutAnIcmpSocketTheTestEndsAndSaysWhy()
    {
        // The worker's thread starts with the page, and keeps the capabilities it started with.
        QVERIFY(testing_support::SetNetRaw(false));
        QVERIFY(openPage());
        Page& page = linkTest();
        QVERIFY(testing_support::SetNetRaw(true));
        enterTest(page, QStringLiteral("5"), kContinuous);
        clickStart(page);
        QTRY_COMPARE_WITH_TIMEOUT(page.itemText(Page::IDC_START_TEST), QStringLiteral("Start Test"), 10000);
        QCOMPARE(fixture->messages.size(), 1);
        QVERIFY2(fixture->messages[0].contains(QLatin1String("net.ipv4.ping_group_range")) &&
                     fixture->messages[0].contains(QLatin1String("cap_net_raw")),
                 qPrintable(fixture->messages[0]));
        QVERIFY(!page.TestRunning());
        QCOMPARE(page.itemText(Page::IDC_SENT), QStringLiteral("0  packets"));
        QCOMPARE(sniffer->WaitForRequests(1, 200ms), 0);
        QCOMPARE(fixture->messages.size(), 1);
    }

    void closingDuringATestEndsItsPackets()
    {
        QVERIFY(IgnoreEchoRequests(true));
        QVERIFY(openPage());
        Page& page = linkTest();
        enterTest(page, QStringLiteral("100"), kContinuous);
        clickStart(page);
        QTRY_COMPARE_WITH_TIMEOUT(sniffer->WaitForRequests(1, 10ms), 1, 10000);
        fixture.reset();
        QCoreApplication::processEvents();
        // The packet in flight would have timed out after a second, and the cycle gone on.
        QCOMPARE(sniffer->WaitForRequests(2, 1500ms), 1);
    }

private:
    // The main sheet, connected, on the Link Test tab.
    bool openPage()
    {
        CK9172uiDlg& sheet = fixture->MakeSheet();
        if (!fixture->Settle())
            return false;
        sheet.SetActivePage(3);
        return sheet.m_linkTestPage.isCreated();
    }
    Page& linkTest() { return fixture->sheet().m_linkTestPage; }

    // Packets of 32 bytes to 127.0.0.1, in the row of the test count list given.
    static void enterTest(Page& page, const QString& packets, int testCount)
    {
        page.setItemText(Page::IDC_PACKET_SIZE, QStringLiteral("32"));
        page.setItemText(Page::IDC_PACKET_COUNT, packets);
        page.setCurrentSelection(Page::IDC_TEST_COUNT, testCount);
        page.setAddress(Page::IDC_HOST_ADDRESS, kLoopback);
    }

    static void clickStart(Page& page)
    {
        QTest::mouseClick(page.itemWidget(Page::IDC_START_TEST), Qt::LeftButton);
    }

    // The number a statistics text begins with ("12 packets").
    static int Count(const QString& text) { return text.section(QLatin1Char(' '), 0, 0).toInt(); }

    // Minimum, maximum, average, timeout, sent, received, lost.
    static QStringList statistics(const Page& page)
    {
        QStringList texts;
        for (int id : {Page::IDC_MINIMUM, Page::IDC_MAXIMUM, Page::IDC_AVERAGE, Page::IDC_TIMEOUTS,
                       Page::IDC_SENT, Page::IDC_RECEIVED, Page::IDC_LOST})
            texts << page.itemText(id);
        return texts;
    }

    std::unique_ptr<testing_support::SheetFixture> fixture;
    std::unique_ptr<testing_support::RequestSniffer> sniffer; // made inside the namespace
};

int main(int argc, char** argv)
{
    // A user namespace, where one is needed, can only be entered while the process has one thread.
    g_noPrivateNetwork = QString::fromStdString(testing_support::EnterPrivateNetwork());
    QApplication app(argc, argv);
    LinkTestPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "link_test_page_test.moc"
