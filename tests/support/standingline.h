#pragma once

#include "programfolderfixture.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/indicator/indicatorlink.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// One indicator line of the live tests: the simulator showing a standing weight on a pseudo-terminal pair
// of its own, at the line's pace, and a link of the weighing screen reading it. Every weight the link
// shows is counted, and those the simulator never sent apart.
class StandingLine
{
public:
    StandingLine(IndicatorFrames::Format format, int weight, const QString &path);
    ~StandingLine();
    StandingLine(const StandingLine &) = delete;
    StandingLine &operator=(const StandingLine &) = delete;

    // Starts the simulator with its pace and noise; false when it is not built or its end did not appear.
    bool start(const QStringList &pace);
    // Opens 1#'s port on this line at `baud`, reading every `timeOutMs`, from the settings as the
    // screen reads them; the readings of the opening before are forgotten.
    bool open(int baud, int timeOutMs);
    void close();

    IndicatorFrames::Format format() const { return m_format; }
    int weight() const { return m_weight; }
    QString name() const;
    IndicatorLink &link() { return m_link; }

    // This opening: the weights shown, and when the first came (-1: none yet).
    const QStringList &readings() const { return m_readings; }
    qint64 firstReadingMs() const { return m_firstMs; }
    qint64 openMs() const { return m_opened.elapsed(); }
    bool undecidedSeen() const { return m_undecided; }

    // Since the start: weights shown, and those the indicator did not send.
    qint64 reads() const { return m_reads; }
    qint64 wrongReads() const { return m_wrong; }
    QStringList wrongReadings() const { return m_wrongReadings; }

    // "weights shown N, not sent M" and the ones not sent.
    QString told() const;

    // A program folder without a database, the shared and indicator settings and the reading states as
    // at a program start, live readings without decimals.
    static std::unique_ptr<ProgramFolderFixture> freshStation();
    // Whether frames of `weight`, back to back, fit a second place of the start byte as well.
    static bool fitsTwoPlaces(IndicatorFrames::Format format, int weight);
    // How many times longer the live tests run: PONDERIX_LINE_SOAK in the environment, 1 by default.
    static int soak();

private:
    IndicatorFrames::Format m_format;
    int m_weight;
    QString m_path;
    QProcess m_simulator;
    IndicatorLink m_link;
    QElapsedTimer m_opened;
    QStringList m_readings;
    qint64 m_firstMs = -1;
    bool m_undecided = false;
    qint64 m_reads = 0;
    qint64 m_wrong = 0;
    QStringList m_wrongReadings;
};
