#include "echo/echo_worker.h"

namespace echo {

// Passes one series' reports on to its sink: the first PostError only, and nothing once the worker is
// being destroyed.
class CEchoWorker::SeriesSink final : public EchoSink
{
public:
    SeriesSink(CEchoWorker& worker, EchoSink* target) : m_worker(worker), m_target(target) {}

    void PostResult(std::unique_ptr<EchoResult> result) override
    {
        std::lock_guard lock(m_worker.m_sinkMutex);
        if (!m_worker.m_sinkClosed)
            m_target->PostResult(std::move(result));
    }

    void PostDone() override
    {
        std::lock_guard lock(m_worker.m_sinkMutex);
        if (!m_worker.m_sinkClosed)
            m_target->PostDone();
    }

    void PostError(std::string reason) override
    {
        std::lock_guard lock(m_worker.m_sinkMutex);
        if (!m_worker.m_sinkClosed && !m_errorPosted)
            m_target->PostError(std::move(reason));
        m_errorPosted = true;
    }

private:
    CEchoWorker& m_worker;
    EchoSink* m_target;
    bool m_errorPosted = false;
};

CEchoWorker::CEchoWorker(std::chrono::milliseconds replyWait)
    : m_pinger(replyWait, &m_wake, &m_stop), m_thread(&CEchoWorker::WorkerMain, this)
{
}

CEchoWorker::~CEchoWorker()
{
    // The sink lock is taken on its own: a sink may call Start, which takes m_mutex while it is held.
    {
        std::lock_guard lock(m_sinkMutex);
        m_sinkClosed = true;
    }
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_stop = true;
    m_startOrQuit.notify_one();
    m_wake.Signal();
    m_thread.join();
}

void CEchoWorker::Start(uint32_t packetSize, uint32_t count, const std::string& host, EchoSink* sink)
{
    {
        std::lock_guard lock(m_mutex);
        m_packetSize = packetSize;
        m_remaining = count;
        m_host = host;
        m_sink = sink;
        m_stop = false;
        m_startPending = true;
    }
    m_startOrQuit.notify_one();
}

void CEchoWorker::Stop()
{
    m_stop = true;
    m_wake.Signal();
}

void CEchoWorker::WorkerMain()
{
    for (;;) {
        uint32_t packetSize = 0;
        uint32_t remaining = 0;
        std::string host;
        EchoSink* target = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_startOrQuit.wait(lock, [this] { return m_quit || m_startPending; });
            // Quit wins over a start that has not begun.
            if (m_quit)
                return;
            m_startPending = false;
            packetSize = m_packetSize;
            remaining = m_remaining;
            host = m_host;
            target = m_sink;
        }
        SeriesSink sink(*this, target);
        // One Ping per packet, each with a socket of its own; a stop is seen between packets.
        for (; remaining > 0 && !m_stop; --remaining)
            m_pinger.Ping(packetSize, 1, host, &sink);
        sink.PostDone();
    }
}

} // namespace echo
