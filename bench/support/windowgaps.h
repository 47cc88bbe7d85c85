#pragma once

#include <QElapsedTimer>
#include <QTimer>

// The longest gap of the window thread's event loop, and the most processor time the window thread
// itself spent in one gap (on a busy machine a gap also holds the time the thread waited for a
// processor).
struct Gaps
{
    double longestMs = 0;
    double threadBusyMs = 0;
};

// Measures the window thread's event loop while it turns, with a 10 ms timer, from its creation until
// `stop`.
class WindowGaps
{
public:
    WindowGaps();
    Gaps stop();

    // The event loop turning idle for `ms` milliseconds, measured.
    static Gaps idleFor(int ms);

private:
    void turned();

    QTimer m_meter;
    QElapsedTimer m_tick;
    double m_threadCpuMs = 0;
    Gaps m_gaps;
};

// The processor time the calling thread has used, in milliseconds.
double threadCpuMs();
