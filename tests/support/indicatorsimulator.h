#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The indicator simulator (tools/indicator_sim) on a socat pseudo-terminal pair of its own: the program's
// end is `link`, the simulator writes STX frames at the line's pace to the other end.
class IndicatorSimulator
{
public:
    explicit IndicatorSimulator(const QString &link) : m_link(link) {}
    ~IndicatorSimulator() { stop(); }
    IndicatorSimulator(const IndicatorSimulator &) = delete;
    IndicatorSimulator &operator=(const IndicatorSimulator &) = delete;

    // False when the simulator is not built or its end did not appear.
    bool start(const QStringList &arguments);
    void stop();

private:
    QString m_link;
    QProcess m_process;
};
