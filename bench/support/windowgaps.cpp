/*
 * Measures how long the event loop goes between turns. A 10 ms timer records each wall-clock
 * interval and the thread's processor time within it, and keeps the largest of each.
 */
#include "windowgaps.h"

#include <QEventLoop>

#include <time.h>

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

WindowGaps::WindowGaps()
{
    m_tick.start();
    m_threadCpuMs = threadCpuMs();
    QObject::connect(&m_meter, &QTimer::timeout, [this] { turned(); });
    m_meter.start(10);
}

void WindowGaps::turned()
{
    // restart() returns the milliseconds since the last tick; an idle loop gives about 10.
    m_gaps.longestMs = qMax(m_gaps.longestMs, double(m_tick.restart()));
    const double now = threadCpuMs();
    m_gaps.threadBusyMs = qMax(m_gaps.threadBusyMs, now - m_threadCpuMs);
    m_threadCpuMs = now;
}

Gaps WindowGaps::stop()
{
    if (m_meter.isActive()) {
        m_meter.stop();
        // This last call counts the gap since the final tick, which would otherwise go unmeasured.
        turned();
    }
    return m_gaps;
}

Gaps WindowGaps::idleFor(int ms)
{
    WindowGaps gaps;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return gaps.stop();
}
