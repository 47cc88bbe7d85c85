/*
 * Runs socat to join two raw pseudo-terminals without echo, linked as the program and peer ends in
 * the given folder, and lets a test start the link, kill it abruptly and ask whether it still
 * runs.
 */
#include "ptypair.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

bool PtyPair::socatAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty();
}

PtyPair::PtyPair(const QString &folder)
    : m_programEnd(QDir(folder).filePath(QStringLiteral("com"))),
      m_peerEnd(QDir(folder).filePath(QStringLiteral("scale")))
{
    // socat's error output goes to the test's own standard error, so its complaints show in the
    // test log.
    m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

PtyPair::~PtyPair()
{
    kill();
}

bool PtyPair::start()
{
    // A restart kills any running socat and removes the old links, so the wait below cannot be met
    // by links of an earlier run.
    kill();
    QFile::remove(m_programEnd);
    QFile::remove(m_peerEnd);
    m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=%1").arg(m_programEnd),
                                            QStringLiteral("pty,raw,echo=0,link=%1").arg(m_peerEnd)});
    if (!m_socat.waitForStarted(5000))
        return false;
    // qWaitFor keeps processing events while it polls, for at most 5 s, until both links exist.
    return QTest::qWaitFor([this] { return QFileInfo::exists(m_programEnd) && QFileInfo::exists(m_peerEnd); },
                           5000);
}

void PtyPair::kill()
{
    if (m_socat.state() == QProcess::NotRunning)
        return;
    m_socat.kill();
    m_socat.waitForFinished(5000);
}

bool PtyPair::isRunning() const
{
    return m_socat.state() == QProcess::Running;
}
