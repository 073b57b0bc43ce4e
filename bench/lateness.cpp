/*
 * Measures the gaps between ticks of a repeating timer on the calling thread's event loop;
 * whatever blocks the loop stretches a gap.
 */
#include "bench/lateness.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

double WorstLateness(const std::function<void()>& action, int milliseconds)
{
    constexpr int kProbeMs = 5;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
        const qint64 now = clock.nsecsElapsed();
        // A gap of 12 ms counts as 7 ms late; early ticks go negative and never replace worst.
        worst = std::max(worst, now - last - kProbeMs * 1000000LL);
        last = now;
    });
    clock.start();
    probe.start(kProbeMs);
    // Queued, so the action runs inside the loop with the probe already started.
    QTimer::singleShot(0, action);
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    return static_cast<double>(worst) / 1e6;
}
