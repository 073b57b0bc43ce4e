// The Link Test's cost, in a network namespace of its own with only loopback up and requests to 127.0.0.1
// only: the echo engine's CPU time per packet beside iputils ping's, paced at 10 ms and back to back, with
// each kind of ICMP socket; and the longest stall of the user-interface thread while the page runs a
// continuous test at the fastest pace (100 packets a cycle, loopback answering at once), beside the same
// window without a test.

#include "bench/lateness.h"
#include "echo/echo_worker.h"
#include "tests/support/private_network.h"
#include "tests/support/sheet_fixture.h"

#include <QApplication>
#include <QElapsedTimer>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Page = k9172linktest;

constexpr const char* kLoopback = "127.0.0.1";
constexpr uint32_t kPacketSize = 32; // 45 bytes of ICMP message, as ping -s 37 sends
constexpr uint32_t kBackToBack = 20000;
constexpr uint32_t kPaced = 300;

struct Cost
{
    double cpuUsPerPacket = 0;
    double packetsPerSecond = 0;
    uint64_t packets = 0;
    uint64_t replies = 0;
};

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

Cost Measured(double cpuSeconds, Clock::duration wall, uint64_t packets, uint64_t replies)
{
    return {cpuSeconds * 1e6 / static_cast<double>(packets), static_cast<double>(packets) / Seconds(wall),
            packets, replies};
}

class CountingSink final : public echo::EchoSink
{
public:
    void PostResult(std::unique_ptr<echo::EchoResult> result) override
    {
        std::lock_guard lock(m_mutex);
        ++m_packets;
        m_replies += result->kind == echo::kEchoReply ? 1 : 0;
    }
    void PostDone() override
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_changed.notify_all();
    }
    void PostError(std::string reason) override { std::fprintf(stderr, "%s\n", reason.c_str()); }

    void WaitForDone()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
        m_done = false;
    }
    uint64_t packets() const { return m_packets; }
    uint64_t replies() const { return m_replies; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    uint64_t m_packets = 0;
    uint64_t m_replies = 0;
};

// One series of packets, each sent when the reply to the one before has come.
Cost EngineBackToBack()
{
    echo::CEchoWorker worker;
    CountingSink sink;
    const double cpu = ProcessCpuSeconds();
    const auto start = Clock::now();
    worker.Start(kPacketSize, kBackToBack, kLoopback, &sink);
    sink.WaitForDone();
    return Measured(ProcessCpuSeconds() - cpu, Clock::now() - start, sink.packets(), sink.replies());
}

// One packet every 10 ms, each a series of its own, as the page starts a cycle.
Cost EnginePaced()
{
    echo::CEchoWorker worker;
    CountingSink sink;
    const double cpu = ProcessCpuSeconds();
    const auto start = Clock::now();
    auto next = start;
    for (uint32_t i = 0; i < kPaced; ++i) {
        worker.Start(kPacketSize, 1, kLoopback, &sink);
        sink.WaitForDone();
        next += 10ms;
        std::this_thread::sleep_until(next);
    }
    return Measured(ProcessCpuSeconds() - cpu, Clock::now() - start, sink.packets(), sink.replies());
}

// iputils ping with these options, its CPU time as the system counts it for the child.
Cost Ping(uint32_t packets, const std::vector<std::string>& options)
{
    std::vector<std::string> argv = {"ping", "-q", "-n", "-s", "37", "-c", std::to_string(packets)};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.emplace_back(kLoopback);
    int output[2];
    if (pipe(output) != 0)
        return {};
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        std::vector<char*> args;
        args.reserve(argv.size() + 1);
        for (std::string& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        execvp("ping", args.data());
        _exit(127);
    }
    close(output[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(output[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto wall = Clock::now() - start;
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    unsigned long sent = 0;
    unsigned long received = 0;
    const size_t summary = text.find("packets transmitted");
    if (summary == std::string::npos ||
        std::sscanf(text.c_str() + text.rfind('\n', summary) + 1, "%lu packets transmitted, %lu received",
                    &sent, &received) != 2)
        std::fprintf(stderr, "ping said: %s\n", text.c_str());
    return Measured(cpu, wall, sent ? sent : packets, received);
}

void Report(const char* name, const Cost& cost)
{
    std::printf("%-34s %7.1f us CPU per packet, %8.0f packets/s, %lu of %lu answered\n", name,
                cost.cpuUsPerPacket, cost.packetsPerSecond, static_cast<unsigned long>(cost.replies),
                static_cast<unsigned long>(cost.packets));
}

void CompareWithPing(const char* kind)
{
    std::printf("-- %s sockets\n", kind);
    const Cost enginePaced = EnginePaced();
    const Cost pingPaced = Ping(kPaced, {"-i", "0.01"});
    const Cost engineFast = EngineBackToBack();
    const Cost pingFast = Ping(kBackToBack, {"-f"});
    Report("engine, paced at 10 ms", enginePaced);
    Report("ping -i 0.01", pingPaced);
    Report("engine, back to back", engineFast);
    Report("ping -f (back to back)", pingFast);
    std::printf("link_cpu_ratio_paced_%s %.2f\nlink_cpu_ratio_back_to_back_%s %.2f\n", kind,
                enginePaced.cpuUsPerPacket / pingPaced.cpuUsPerPacket, kind,
                engineFast.cpuUsPerPacket / pingFast.cpuUsPerPacket);
}

uint64_t LeadingNumber(const QString& text)
{
    return text.section(QLatin1Char(' '), 0, 0).toULongLong();
}

// The page in the real main sheet, against the simulated adapter, with real timers.
void PageStall(int seconds)
{
    testing_support::SheetFixture fixture(true, {"--world", testing_support::DemoWorldPath()});
    framework::Window::SetManualTimers(false);
    CK9172uiDlg& sheet = fixture.MakeSheet();
    QElapsedTimer waited;
    waited.start();
    while (sheet.state().trayState != driver::TrayState::Connected && waited.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    sheet.SetActivePage(3);
    Page& page = sheet.m_linkTestPage;
    page.setItemText(Page::IDC_PACKET_SIZE, QString::number(kPacketSize));
    page.setItemText(Page::IDC_PACKET_COUNT, QStringLiteral("100"));
    page.setCurrentSelection(Page::IDC_TEST_COUNT, 5);
    page.setAddress(Page::IDC_HOST_ADDRESS, 0x7F000001);

    // The baseline: the same window for as long, with its poll ticking and no test.
    const double idle = WorstLateness([] {}, seconds * 1000);
    const double cpu = ProcessCpuSeconds();
    const auto start = Clock::now();
    const double stall = WorstLateness([&] { page.OnStartTest(); }, seconds * 1000);
    const Cost cost = Measured(ProcessCpuSeconds() - cpu, Clock::now() - start,
                               LeadingNumber(page.itemText(Page::IDC_SENT)),
                               LeadingNumber(page.itemText(Page::IDC_RECEIVED)));
    page.OnStartTest();
    while (page.itemText(Page::IDC_START_TEST) != QLatin1String("Start Test"))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    std::printf("-- the page, continuous, 100 packets a cycle, for %d s (datagram sockets)\n", seconds);
    Report("utility (page, worker, poll)", cost);
    std::printf("stall_link_test_continuous_ms %.1f\nstall_link_test_idle_ms %.1f\n", stall, idle);
}

} // namespace

int main(int argc, char** argv)
{
    // A user namespace, where one is needed, can only be entered while the process has one thread.
    const std::string why = testing_support::EnterPrivateNetwork();
    if (!why.empty()) {
        std::printf("link test benchmark skipped: %s\n", why.c_str());
        return 0;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fresh namespace allows no group datagram sockets, so both programs use raw ones first.
    CompareWithPing("raw");
    const std::string group = std::to_string(getegid());
    testing_support::WriteSysctl("net/ipv4/ping_group_range", group + " " + group);
    CompareWithPing("datagram");
    PageStall(5);
    return 0;
}
