#pragma once
// The "Link Test" page of the main sheet (dialog 144): echo requests to one host in cycles of a number of
// packets, a number of times, with progress and round-trip and loss statistics. The echo worker's thread
// lives as long as the page and reports only through messages posted to it.

#include "echo/echo_sink.h"
#include "echo/echo_worker.h"
#include "echo/link_test_statistics.h"
#include "framework/property_page.h"
#include "gui/page_services.h"

#include <cstdint>
#include <string>

class k9172linktest final : public framework::PropertyPage, public gui::ServicedPage
{
public:
    enum Control : int {
        IDC_TEST_COUNT = 1002,
        IDC_PROGRESS = 1017,
        IDC_PACKET_SIZE_SPIN = 1054,
        IDC_HOST_ADDRESS = 1063,
        IDC_PACKET_COUNT_SPIN = 1064,
        IDC_PACKET_SIZE = 1103,
        IDC_PACKET_COUNT = 1104,
        IDC_START_TEST = 1105,
        IDC_CYCLES_DONE = 1106,
        IDC_MINIMUM = 1107,
        IDC_MAXIMUM = 1108,
        IDC_AVERAGE = 1109,
        IDC_TIMEOUTS = 1110,
        IDC_SENT = 1112,
        IDC_RECEIVED = 1113,
        IDC_LOST = 1114,
    };
    static constexpr int kControls[] = {
        IDC_TEST_COUNT,        IDC_PROGRESS,    IDC_PACKET_SIZE_SPIN, IDC_HOST_ADDRESS,
        IDC_PACKET_COUNT_SPIN, IDC_PACKET_SIZE, IDC_PACKET_COUNT,     IDC_START_TEST,
        IDC_CYCLES_DONE,       IDC_MINIMUM,     IDC_MAXIMUM,          IDC_AVERAGE,
        IDC_TIMEOUTS,          IDC_SENT,        IDC_RECEIVED,         IDC_LOST,
    };
    // Posted by the echo worker when no ICMP socket can be opened; lParam points to the reason as a
    // std::string.
    static constexpr unsigned WM_ECHO_ERROR = echo::WM_ECHO_DONE + 1;

    k9172linktest();
    // Ends a running test at once, without waiting for its packet in flight.
    ~k9172linktest() override;

    bool OnInitDialog() override;
    void DoDataExchange(framework::DataExchange& exchange) override;
    void OnCommand(int id, int notification) override;
    intptr_t OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam) override;

    // The start button follows forceButton when it is set, else inputs; the inputs follow inputs.
    void EnableTestControls(bool inputs, bool forceButton);
    // A test is in progress: from its start until its last cycle has ended, also while it is being
    // stopped. Its controls are then the test's own.
    bool TestRunning() const { return m_running; }

    void OnStartTest();
    // One packet's result; kind is echo::ECHO_REPLY or echo::ECHO_TIMEOUT, as the record's kind says.
    intptr_t OnEchoResult(uintptr_t kind, const echo::EchoResult& result);
    // The worker ended a cycle: the next one starts, or the test is over.
    intptr_t OnEchoDone();
    // No echo request could be sent: the test ends after this cycle and the reason is shown then.
    void OnEchoError(const std::string& reason);

    // Exchanged with the controls.
    int m_packetCount = 1;
    int m_packetSize = 32;
    int m_testCountIndex = 0;

private:
    // Hands the worker's reports to the page as posted messages.
    class Sink final : public echo::EchoSink
    {
    public:
        explicit Sink(framework::Window& page) : m_page(page) {}
        void PostResult(std::unique_ptr<echo::EchoResult> result) override;
        void PostDone() override;
        void PostError(std::string reason) override;

    private:
        framework::Window& m_page;
    };

    void showTexts(const echo::LinkTestTexts& texts);
    bool trayConnected() const;
    // The Zero Configuration service manages the adapter: the page's controls are off.
    bool leftToZeroConfig() const;

    // Cycles still to start after the current one.
    uint32_t m_cyclesRemaining = 0;
    bool m_running = false;
    // The test ends before its course: stopped by the user, or no request could be sent.
    bool m_cutShort = false;
    // The running test's packets and address; the address stays for the next test.
    uint32_t m_testPacketSize = 0;
    uint32_t m_testPacketCount = 0;
    std::string m_host;
    echo::LinkTestStatistics m_statistics;
    std::string m_errorReason;
    Sink m_sink{*this};
    // Last: it goes first, and once it has begun to go the sink is never called again.
    echo::CEchoWorker m_worker;
};
