#pragma once

#include <QProcess>
#include <QString>

// Two pseudo-terminals joined by socat: whatever is written to one end comes out of the other, as
// over a null-modem cable. The ends are symbolic links in `folder`: "com" for the program, "scale"
// for the indicator side.
class PtyPair
{
public:
    static bool socatAvailable();

    explicit PtyPair(const QString &folder);
    ~PtyPair();

    // Starts socat and waits until both ends exist; false when they do not appear.
    bool start();
    // Kills socat without warning, as an unplugged cable or a crashed peer would end the link.
    void kill();
    bool isRunning() const;

    QString programEnd() const { return m_programEnd; }
    QString peerEnd() const { return m_peerEnd; }

private:
    QProcess m_socat;
    QString m_programEnd;
    QString m_peerEnd;
};
