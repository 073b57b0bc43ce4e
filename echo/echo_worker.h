#pragma once
// The echo engine's own thread: one series of echo requests per Start, reported to the series' sink.

#include "echo/echo_pinger.h"
#include "echo/echo_sink.h"
#include "platform/icmp_socket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace echo {

// Start and Stop come from one thread (the page's). The series runs on the worker thread, which also makes
// every call into the sink.
class CEchoWorker final
{
public:
    // Starts the worker thread, which waits for the first Start. replyWait is the wait per packet.
    explicit CEchoWorker(std::chrono::milliseconds replyWait = kReplyWait);
    // Ends a running series at once, without reporting its packet in flight or PostDone (the owner is going
    // away), and returns when the thread has ended. No call into a sink begins after this has begun; one
    // already under way is finished first.
    ~CEchoWorker();
    CEchoWorker(const CEchoWorker&) = delete;
    CEchoWorker& operator=(const CEchoWorker&) = delete;

    // Runs a series of count packets of packetSize payload bytes to host, one after the other, each with its
    // own socket and wait, then calls sink->PostDone; a count of 0 only calls PostDone. Meant for a worker
    // without a series, at first or once the previous series has reported PostDone; a Start before then
    // runs after the series under way. The sink stays valid until its PostDone or the destructor.
    void Start(uint32_t packetSize, uint32_t count, const std::string& host, EchoSink* sink);
    // Ends the series under way at once: the packet in flight reports nothing unless its reply has come in
    // (cut short, it was neither answered nor lost), no further packet is sent, and PostDone follows. Does
    // not wait for any of it.
    void Stop();

private:
    class SeriesSink;

    void WorkerMain();

    std::mutex m_mutex; // guards the four parameters and the two flags below
    std::condition_variable m_startOrQuit;
    bool m_startPending = false;
    bool m_quit = false;
    std::string m_host;
    uint32_t m_packetSize = 32;
    uint32_t m_remaining = 1;
    EchoSink* m_sink = nullptr;

    // Held while a sink is called, so that the destructor can close the way to the sink.
    std::mutex m_sinkMutex;
    bool m_sinkClosed = false;

    std::atomic<bool> m_stop{false};
    platform::WakeEvent m_wake;
    CEchoPinger m_pinger;
    std::thread m_thread; // last: it starts once everything it uses exists
};

} // namespace echo
