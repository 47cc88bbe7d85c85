/*
 * Starts the simulator built in the binary tree with its link, paced mode and the caller's
 * arguments, and kills it when stopped.
 */
#include "indicatorsimulator.h"

#include <QFileInfo>

bool IndicatorSimulator::start(const QStringList &arguments)
{
    const QString sim = QStringLiteral(PONDERIX_BINARY_DIR "/indicator_sim");
    if (!QFileInfo::exists(sim))
        return false;
    m_process.start(sim,
                    QStringList{QStringLiteral("--link"), m_link, QStringLiteral("--paced")} + arguments);
    // Start succeeds only if, within 30 s, the simulator's first output line is exactly the link
    // path, which is read as its sign that its end is there.
    return m_process.waitForReadyRead(30000) && m_process.readLine().trimmed() == m_link.toUtf8();
}

void IndicatorSimulator::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}
