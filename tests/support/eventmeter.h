#pragma once

#include <QString>
#include <QTimer>

// A timer of the window's thread ticking from the meter's creation on. A window that goes on (its events
// processed, its timers firing) gets nearly every tick; one held up behind a lock or a long statement
// gets next to none, since missed ticks do not pile up.
class EventMeter
{
public:
    static constexpr int IntervalMs = 10;

    EventMeter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ++m_ticks; });
        m_timer.start(IntervalMs);
    }

    int ticks() const { return m_ticks; }
    // The window went on through `ms`: at least a tenth of the ticks a free window gets in that time, a
    // margin that holds on a loaded machine.
    bool ranThrough(int ms) const { return m_ticks >= ms / IntervalMs / 10; }
    QString told() const { return QStringLiteral("%1 ticks of %2 ms").arg(m_ticks).arg(IntervalMs); }

private:
    QTimer m_timer;
    int m_ticks = 0;
};
