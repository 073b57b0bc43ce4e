// The status poll, the Site Survey and the Version page against a hostile driver (`k9172sim run --chaos`):
// random result codes and block contents, counts past their records, SSID lengths past 32, replies cut
// short, connections dropped mid-reply. The utility must keep going and show only values it can stand for.
// Built with K9172_SANITIZE, this runs under AddressSanitizer (scripts/test).

#include "gui/main_sheet.h"
#include "tests/support/sheet_fixture.h"

#include <QRegularExpression>
#include <QtTest>

#include <csignal>
#include <filesystem>
#include <thread>

using testing_support::ChildProcess;
using testing_support::DemoWorldPath;
using testing_support::RunCommand;
using testing_support::SimLog;

namespace {

using Status = k9172status;
using Survey = k9172sitesurvey;
using Version = k9172about;

constexpr int kTicks = 300;
constexpr int kSurveyEvery = 7;

std::vector<std::string> ChaosWorld(const char* seed)
{
    return {"--world", DemoWorldPath(), "--chaos", seed};
}

bool Matches(const QString& text, const char* pattern)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)))
        .match(text)
        .hasMatch();
}

} // namespace

class ChaosPollTest : public QObject
{
    Q_OBJECT

private:
    // What every page shows after a tick: texts of the forms the decoders make, bars within their range,
    // a survey list no longer than a reply can hold.
    void checkShown(CK9172uiDlg& sheet)
    {
        const k9172status& status = sheet.m_statusPage;
        const QString ssid = status.itemText(Status::IDC_SSID);
        QVERIFY2(ssid.size() <= 32, qPrintable(ssid));
        const QString mac = status.itemText(Status::IDC_MAC_ADDRESS);
        QVERIFY2(mac.isEmpty() || Matches(mac, "([0-9A-F]{2}:){5}[0-9A-F]{2}"), qPrintable(mac));
        const QString channel = status.itemText(Status::IDC_CURRENT_CHANNEL);
        QVERIFY2(channel.isEmpty() || channel == QStringLiteral("Connecting...") ||
                     Matches(channel, "\\d{1,3} "),
                 qPrintable(channel));
        for (int bar : {Status::IDC_LINK_QUALITY_BAR, Status::IDC_SIGNAL_BAR}) {
            const int position = status.position(bar);
            QVERIFY2(position >= 0 && position <= 100, qPrintable(QString::number(position)));
        }
        for (int text : {Status::IDC_LINK_QUALITY_TEXT, Status::IDC_SIGNAL_TEXT}) {
            const QString shown = status.itemText(text);
            QVERIFY2(shown.isEmpty() || Matches(shown, "\\d{1,3}%"), qPrintable(shown));
        }
        // "Connected to " alone where the state said connected and the BSSID's query then failed: the poll
        // keeps what it had rather than invent an address.
        const QString connection = status.itemText(Status::IDC_CONNECTION_STATUS);
        QVERIFY2(!connection.startsWith(QStringLiteral("Connected to ")) ||
                     Matches(connection, "Connected to (([0-9A-F]{2}:){5}[0-9A-F]{2})?"),
                 qPrintable(connection));

        const k9172sitesurvey& survey = sheet.m_surveyPage;
        QVERIFY(survey.rowCount(Survey::IDC_NETWORK_LIST) <= 15);
        const QString count = survey.itemText(Survey::IDC_NETWORK_COUNT);
        QVERIFY2(count.isEmpty() || Matches(count, "\\d{1,10}"), qPrintable(count));
        for (int row = 0; row < survey.rowCount(Survey::IDC_NETWORK_LIST); ++row) {
            QVERIFY(survey.rowText(Survey::IDC_NETWORK_LIST, row, 0).size() <= 32);
            QVERIFY(Matches(survey.rowText(Survey::IDC_NETWORK_LIST, row, 1), "AP|IBSS"));
            QVERIFY(Matches(survey.rowText(Survey::IDC_NETWORK_LIST, row, 2), "\\d{1,5}"));
            QVERIFY(Matches(survey.rowText(Survey::IDC_NETWORK_LIST, row, 3),
                            "None|WEP|WPA-PSK\\(TKIP\\)|WPA2-PSK|WPA3-SAE|WPA2/WPA3"));
            QVERIFY(Matches(survey.rowText(Survey::IDC_NETWORK_LIST, row, 4), "\\d{1,3}%"));
            QVERIFY(
                Matches(survey.rowText(Survey::IDC_NETWORK_LIST, row, 5), "([0-9A-F]{2}:){5}[0-9A-F]{2}"));
        }

        const k9172about& version = sheet.m_versionPage;
        const QString driverVersion = version.itemText(Version::IDC_DRIVER_VERSION);
        QVERIFY2(driverVersion == k9172about::kNotExist || driverVersion.isEmpty() ||
                     Matches(driverVersion, "([0-9a-f]{1,4}\\.){3}[0-9a-f]{1,4}"),
                 qPrintable(driverVersion));
        const QString firmware = version.itemText(Version::IDC_FIRMWARE_VERSION);
        QVERIFY2(firmware == k9172about::kNotExist || firmware.isEmpty() ||
                     Matches(firmware, "(\\d{1,3}\\.){3}\\d{1,3}"),
                 qPrintable(firmware));
    }

private slots:
    void init() { testing_support::FailOnControlWarnings(); }

    void pollAndSurveysKeepGoingAndShowSaneValues_data()
    {
        QTest::addColumn<QByteArray>("seed");
        QTest::newRow("seed 1") << QByteArray("1");
        QTest::newRow("seed 9172") << QByteArray("9172");
    }

    void pollAndSurveysKeepGoingAndShowSaneValues()
    {
        QFETCH(QByteArray, seed);
        testing_support::SheetFixture fixture(true, ChaosWorld(seed.constData()));
        QVERIFY(fixture.sim()->ready());
        CK9172uiDlg& sheet = fixture.MakeSheet();
        for (int page : {4, 2, 0})
            sheet.SetActivePage(page);
        for (int tick = 1; tick <= kTicks; ++tick) {
            fixture.Tick();
            if (tick % kSurveyEvery == 0) {
                sheet.state().scanDelay = false;
                sheet.StartSurvey();
            }
            checkShown(sheet);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("after tick %1").arg(tick)));
        }
        // The driver was asked throughout: the utility neither stopped asking nor gave up on it.
        QVERIFY(SimLog().size() > static_cast<size_t>(kTicks));
    }

    // The real program, shown on the offscreen platform, polls the hostile driver for a while and still
    // answers its own close request.
    void programKeepsRunning()
    {
        testing_support::SheetFixture fixture(true, ChaosWorld("77"));
        QVERIFY(fixture.sim()->ready());
        ChildProcess utility({K9172UI_PATH, "s"});
        const std::string socket = fixture.runtime().runtimeDir() + "/k9172ui.sock";
        QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(socket), 20000);
        const size_t before = SimLog().size();
        QTRY_VERIFY_WITH_TIMEOUT(SimLog().size() > before + 200, 60000);
        QVERIFY(utility.running());
        QCOMPARE(RunCommand({K9172UI_PATH, "r"}).exitCode, 0);
        QCOMPARE(utility.wait(20000), 0);
    }
};

QTEST_MAIN(ChaosPollTest)
#include "chaos_poll_test.moc"
