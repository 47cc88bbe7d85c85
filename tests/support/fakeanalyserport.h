#pragma once

#include "weighing/portsetup/protocolanalyser.h"

#include <QSet>
#include <QVector>

// A port for the analyser without a line: it remembers what it was asked to open; ports listed as
// absent, and combinations with 1.5 stop bits when `refuseOneAndHalf` is set (as Linux refuses them),
// fail to open.
class FakeAnalyserPort : public AnalyserPort
{
public:
    struct Opening
    {
        int port;
        ProtocolAnalysis::Combination combination;
    };

    bool open(int portNumber, const ProtocolAnalysis::Combination &combination) override
    {
        m_open = false;
        if (absent.contains(portNumber)) {
            m_error =
                QStringLiteral("/dev/absent%1 cannot be opened: No such file or directory").arg(portNumber);
            return false;
        }
        if (refuseOneAndHalf && combination.stopIndex == 1) {
            m_error = QStringLiteral("1.5 stop bits cannot be set on this system");
            return false;
        }
        openings.append({portNumber, combination});
        m_open = true;
        return true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    QString errorText() const override { return m_error; }
    void setReadInterval(int ms) override { readInterval = ms; }

    // The combination the line is set to now (the last one opened).
    ProtocolAnalysis::Combination current() const
    {
        return openings.isEmpty() ? ProtocolAnalysis::Combination() : openings.last().combination;
    }

    QSet<int> absent;
    bool refuseOneAndHalf = false;
    QVector<Opening> openings;
    int readInterval = 0;

private:
    bool m_open = false;
    QString m_error;
};
