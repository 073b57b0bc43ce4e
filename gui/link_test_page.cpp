/*
 * Runs an echo test of one or more cycles against the entered address and shows its statistics as
 * the results arrive. The worker reports to the Sink, which posts messages to the page, and
 * OnMessage hands them to the handlers. OnEchoDone starts the next cycle until m_cyclesRemaining
 * is 0, then puts the page back to idle. Stopping and errors do not end the test themselves: they
 * set that count to 0 and leave the rest to the done message.
 */
#include "gui/link_test_page.h"

#include "driver/driver_channel.h"
#include "framework/data_exchange.h"
#include "framework/layout.h"
#include "framework/message_box.h"
#include "platform/os_version_code.h"
#include "ui_link_test_page.h"

using namespace framework;

namespace {

// The test count list: its rows and the cycles each stands for.
const struct
{
    const char* text;
    uint32_t cycles;
} kTestCounts[] = {
    {"1", 1}, {"5", 5}, {"10", 10}, {"50", 50}, {"100", 100}, {"continuous", 864000},
};

constexpr int kMinPacketSize = 32;
constexpr int kMaxPacketSize = 65500;
constexpr int kMinPacketCount = 1;
constexpr int kMaxPacketCount = 100;

QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

void k9172linktest::Sink::PostResult(std::unique_ptr<echo::EchoResult> result)
{
    // Read before the result is moved into the message. Any kind other than a reply counts as a
    // timeout.
    const int kind = result->kind == echo::kEchoReply ? echo::ECHO_REPLY : echo::ECHO_TIMEOUT;
    m_page.PostMessage(echo::WM_ECHO_RESULT, static_cast<uintptr_t>(kind),
                       std::shared_ptr<const void>(std::move(result)));
}

void k9172linktest::Sink::PostDone()
{
    m_page.PostMessage(echo::WM_ECHO_DONE, 0, 1);
}

void k9172linktest::Sink::PostError(std::string reason)
{
    m_page.PostMessage(WM_ECHO_ERROR, 0, std::make_shared<const std::string>(std::move(reason)));
}

k9172linktest::k9172linktest()
    : PropertyPage(144, framework::BuildForm<Ui::k9172linktest>, QStringLiteral("  Link Test  "))
{
}

k9172linktest::~k9172linktest() = default;

bool k9172linktest::OnInitDialog()
{
    // Added in table order, because OnStartTest uses the selected index as the row of kTestCounts.
    for (const auto& row : kTestCounts)
        addString(IDC_TEST_COUNT, QString::fromLatin1(row.text));
    PropertyPage::OnInitDialog();
    // If the adapter cannot be reopened, only the start button is enabled; otherwise the button
    // and the inputs follow the tray's connection state.
    if (!driver::ReopenAdapter())
        EnableTestControls(false, true);
    else
        EnableTestControls(trayConnected(), false);
    // The arrows cover less than typing does: a size can be typed up to 65500 and a count up to
    // 100, while the arrows stop at 1500 and 32.
    setRange(IDC_PACKET_SIZE_SPIN, kMinPacketSize, 1500);
    setRange(IDC_PACKET_COUNT_SPIN, kMinPacketCount, 32);
    m_cyclesRemaining = 0;
    m_running = false;
    m_statistics = {};
    return true;
}

void k9172linktest::DoDataExchange(DataExchange& dx)
{
    dx.Text(IDC_PACKET_COUNT, m_packetCount);
    dx.MinMaxInt(IDC_PACKET_COUNT, m_packetCount, kMinPacketCount, kMaxPacketCount);
    dx.Text(IDC_PACKET_SIZE, m_packetSize);
    dx.MinMaxInt(IDC_PACKET_SIZE, m_packetSize, kMinPacketSize, kMaxPacketSize);
    dx.CBIndex(IDC_TEST_COUNT, m_testCountIndex);
}

void k9172linktest::OnCommand(int id, int notification)
{
    if (id == IDC_START_TEST && notification == BN_CLICKED)
        OnStartTest();
}

intptr_t k9172linktest::OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case echo::WM_ECHO_RESULT:
        // The handler gets a reference into the posted object. OnEchoError copies its text for the
        // same reason: it is shown only when the test ends.
        return OnEchoResult(wParam, *reinterpret_cast<const echo::EchoResult*>(lParam));
    case echo::WM_ECHO_DONE:
        return OnEchoDone();
    case WM_ECHO_ERROR:
        OnEchoError(*reinterpret_cast<const std::string*>(lParam));
        return 0;
    default:
        return PropertyPage::OnMessage(message, wParam, lParam);
    }
}

void k9172linktest::EnableTestControls(bool inputs, bool forceButton)
{
    // The flags (false, true) leave only the button usable, as during a test; (true, false)
    // enables everything and (false, false) nothing.
    enableItem(IDC_START_TEST, forceButton || inputs);
    for (int id : {IDC_HOST_ADDRESS, IDC_PACKET_COUNT, IDC_PACKET_SIZE, IDC_TEST_COUNT, IDC_PACKET_COUNT_SPIN,
                   IDC_PACKET_SIZE_SPIN})
        enableItem(id, inputs);
}

bool k9172linktest::trayConnected() const
{
    // Without a sheet state the page counts as not connected.
    const gui::SheetState* state = sheetState();
    return state && state->trayState == driver::TrayState::Connected;
}

bool k9172linktest::leftToZeroConfig() const
{
    const gui::SheetState* state = sheetState();
    return state && platform::OsVersionCode() == platform::kOsWindowsXp && state->zeroConfigManaged != 0;
}

void k9172linktest::OnStartTest()
{
    // A refused value has shown its prompt; the address is still checked first.
    const bool valuesTaken = UpdateData(true);
    // The caption tells whether a test is running. To stop one, the count is cleared before the
    // worker is told, so that the done message ends the test instead of starting another cycle;
    // the button stays disabled until then.
    if (itemText(IDC_START_TEST) != QLatin1String("Start Test")) {
        m_cyclesRemaining = 0;
        m_cutShort = true;
        enableItem(IDC_START_TEST, false);
        m_worker.Stop();
        return;
    }
    uint32_t address = 0;
    if (this->address(IDC_HOST_ADDRESS, &address) < 4) {
        AfxMessageBox(QStringLiteral("IP Address is invalid"), MB_OK);
        setItemFocus(IDC_HOST_ADDRESS);
        return;
    }
    if (!valuesTaken || m_packetSize < kMinPacketSize || m_packetSize > kMaxPacketSize ||
        m_packetCount < kMinPacketCount || m_packetCount > kMaxPacketCount)
        return;
    // No selection, index -1, is taken as the first row and runs one cycle.
    const int row = qBound(0, m_testCountIndex, static_cast<int>(std::size(kTestCounts)) - 1);

    EnableTestControls(false, true);
    setPosition(IDC_PROGRESS, 0);
    for (int id : {IDC_CYCLES_DONE, IDC_SENT, IDC_RECEIVED, IDC_LOST})
        setItemText(id, QStringLiteral("0"));
    // No round trip has been measured yet: no time is shown.
    for (int id : {IDC_AVERAGE, IDC_MAXIMUM, IDC_MINIMUM})
        setItemText(id, QString());
    setItemText(IDC_TIMEOUTS, QStringLiteral("0%"));
    m_host = std::to_string(address >> 24) + "." + std::to_string(address >> 16 & 0xff) + "." +
             std::to_string(address >> 8 & 0xff) + "." + std::to_string(address & 0xff);
    const uint32_t cycles = kTestCounts[row].cycles;
    // The start below covers the first cycle: the row "10" leaves 9 for OnEchoDone.
    m_cyclesRemaining = cycles - 1;
    // Copies for the whole test, since the click that stops it runs the data exchange again and
    // may change the members behind the fields.
    m_testPacketSize = static_cast<uint32_t>(m_packetSize);
    m_testPacketCount = static_cast<uint32_t>(m_packetCount);
    m_statistics.Begin(cycles, m_testPacketCount);
    m_errorReason.clear();
    m_cutShort = false;
    // Statistics and flags are set before the worker starts, because its messages are handled
    // against them.
    m_running = true;
    m_worker.Start(m_testPacketSize, m_testPacketCount, m_host, &m_sink);
    setItemText(IDC_START_TEST, QStringLiteral("Stop Test"));
    enableItem(IDC_START_TEST, true);
}

intptr_t k9172linktest::OnEchoResult(uintptr_t, const echo::EchoResult& result)
{
    // Add also reports whether this result ended a cycle; only then does the cycles text change.
    const bool cycleEnded = m_statistics.Add(result);
    setPosition(IDC_PROGRESS, m_statistics.Progress());
    showTexts(m_statistics.RunningTexts());
    if (cycleEnded)
        setItemText(IDC_CYCLES_DONE, QString::number(m_statistics.CyclesCompleted()));
    return 0;
}

intptr_t k9172linktest::OnEchoDone()
{
    // Tested before it is decremented, as the count is unsigned and would wrap at 0. With 5 cycles
    // it starts at 4, so the fifth done message finds 0 and finishes the test.
    if (m_cyclesRemaining != 0) {
        --m_cyclesRemaining;
        m_worker.Start(m_testPacketSize, m_testPacketCount, m_host, &m_sink);
        return 0;
    }
    // A test that ran its course is complete; one cut short keeps the share of its results on the bar.
    if (!m_cutShort)
        setPosition(IDC_PROGRESS, 100);
    setItemText(IDC_START_TEST, QStringLiteral("Start Test"));
    // The cycles text keeps its last value.
    echo::LinkTestTexts texts = m_statistics.FinalTexts();
    // A test that counted no result lost none: the lost text then reads as the other packet texts do, not
    // as the bare "0" of the start.
    if (!texts.lost)
        texts.lost = texts.sent;
    showTexts(texts);
    // Cleared only after the final texts have been taken from it.
    m_statistics = {};
    m_running = false;
    // The poll left the controls to the test: they now follow the adapter's state, as the poll sets them.
    EnableTestControls(trayConnected() && !leftToZeroConfig(), false);
    // Shown last, when the page is idle again, so the box does not hold up the reset. The member
    // is emptied first, and the box uses the local copy.
    if (!m_errorReason.empty()) {
        const QString reason = Text(m_errorReason);
        m_errorReason.clear();
        AfxMessageBox(reason, MB_OK | MB_ICONWARNING);
    }
    return 0;
}

void k9172linktest::OnEchoError(const std::string& reason)
{
    // Every further packet would fail alike: no cycle follows this one. The test runs on until the cycle
    // has ended.
    m_cyclesRemaining = 0;
    // Makes OnEchoDone leave the progress bar where it is instead of filling it to 100.
    m_cutShort = true;
    m_errorReason = reason;
}

void k9172linktest::showTexts(const echo::LinkTestTexts& texts)
{
    setItemText(IDC_MAXIMUM, Text(texts.maximum));
    setItemText(IDC_MINIMUM, Text(texts.minimum));
    // An absent text leaves the label as it is; the lost text below is treated the same way.
    if (texts.timeouts)
        setItemText(IDC_TIMEOUTS, Text(*texts.timeouts));
    setItemText(IDC_AVERAGE, Text(texts.average));
    setItemText(IDC_SENT, Text(texts.sent));
    setItemText(IDC_RECEIVED, Text(texts.received));
    if (texts.lost)
        setItemText(IDC_LOST, Text(*texts.lost));
}
