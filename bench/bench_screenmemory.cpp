// The weighing screen's resident memory over a long stretch of readings: the screen open on a station
// that shares its local database (today's list looked at every two seconds, the live weight written),
// its 1# indicator on a pseudo-terminal fed by the indicator simulator at 115 200 baud with the weights
// the demo streams (a loaded truck on at 32000, off, back empty at 12000, off, again and again).
//
//   line pace         the simulator writes at the line's own pace, 960 frames a second (the most 115 200
//                     baud carries); the screen reads the line every 50 ms and takes the newest frames of
//                     each read, so every frame is cut out of the bytes and twenty readings a second go
//                     through the whole path (display, stability, lights, live weight): a minute here
//                     holds the frames of an hour and a half at ten a second, and the readings of two
//                     minutes of the usual ten a second
//   line pace, saves  the same while another station saves a first pass every two seconds, so that
//                     today's list changes and grows all the time (1 800 records an hour)
//   no readings       the same screen with the same timers for the same time and no line: what the
//                     screen's memory does by itself, the baseline of the others
//
// RSS is sampled every five seconds (the label lists the samples); "MiB_per_h" is the least-squares
// slope of the samples after the first third (start-up and the first caches are done by then) and
// "MiB_per_h_of_readings" the same slope scaled to an hour of the usual ten readings a second. Run with
// PONDERIX_BENCH_MINUTES=N (default 3) for a longer stretch, PONDERIX_BENCH_PATTERN=<--sequence of
// indicator_sim> for other weights.
#include "frame/indicatorsettingsmodule.h"
#include "frame/sharedstate.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/records/weighingsave.h"
#include "weighing/screen/weighingscreen.h"

#include "programfolderfixture.h"
#include "secondstation.h"
#include "weighingstation.h"

#include "benchfigures.h"
#include "benchrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int KBaud = 115200;
constexpr int KSampleMs = 5000;
// The readings an indicator usually brings in a second, for the hour the slope is given for.
constexpr double KUsualReadingsPerSecond = 10;

QStringList simulatorPattern()
{
    QString pattern = qEnvironmentVariable("PONDERIX_BENCH_PATTERN");
    if (pattern.isEmpty())
        pattern = QStringLiteral("0:2s,32000:10s,0:3s,12000:10s,0:3s");
    return {QStringLiteral("--sequence"), pattern, QStringLiteral("--loop")};
}

int minutes()
{
    const int m = qEnvironmentVariableIntValue("PONDERIX_BENCH_MINUTES");
    return m > 0 ? m : 3;
}

// The least-squares slope (MiB per second) of the samples after the first third.
double slopePerSecond(const QList<QPair<double, double>> &samples)
{
    const qsizetype from = samples.size() / 3;
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (qsizetype i = from; i < samples.size(); ++i) {
        const auto &[x, y] = samples.at(i);
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return n < 2 || d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

struct Station
{
    std::unique_ptr<ProgramFolderFixture> folder = prepareWeighingStation();
    QString programEnd = folder->filePath(QStringLiteral("com1"));
    Station()
    {
        folder->writeFile(QStringLiteral("ConfigFile.ini"),
                          "[SysPort]\r\nPort=\r\nPort2=\r\n[SysSet]\r\nDecimal=0\r\n");
        indicatorSettingsModule().SysSetDecimal = 0;
        Shared().SyncDbPath = QStringLiteral("LocDB\\LocDB.mdb");
    }
    void useLine(bool withPort)
    {
        ScalePortSettings &port = indicatorSettingsModule().ScalePort1;
        IndicatorFrames::frameFormat(IndicatorFrames::Format::StxSign).applyTo(port);
        port.Port = withPort ? programEnd : QString();
        port.Protocl = QStringLiteral("%1,None,8,1").arg(KBaud);
        port.TimeOut = QStringLiteral("50");
        indicatorSettingsModule().WritePortSettings();
    }
};

Station &station()
{
    static Station s;
    return s;
}

enum class Work { Readings, ReadingsAndSaves, Nothing };

void anotherStationSaves(SecondStation &other, int i)
{
    WeighingEntry entry;
    entry.fields[QStringLiteral("车号")] = QStringLiteral("苏B%1").arg(i, 5, 10, QLatin1Char('0'));
    entry.values.gross = FixedPoint::fromUnits(31000, 0);
    entry.operatorName = QStringLiteral("李四");
    SaveContext cx;
    cx.db = other.db();
    SaveWeighing(entry, cx);
}

void runScreen(benchmark::State &state, Work work)
{
    Station &s = station();
    const bool readings = work != Work::Nothing;
    s.useLine(readings);
    QProcess simulator;
    if (readings) {
        simulator.start(QStringLiteral(PONDERIX_BINARY_DIR "/indicator_sim"),
                        QStringList{QStringLiteral("--link"), s.programEnd, QStringLiteral("--paced"),
                                    QStringLiteral("--baud"), QString::number(KBaud),
                                    QStringLiteral("--rate"), QStringLiteral("1000"),
                                    QStringLiteral("--format"), QStringLiteral("stx")} +
                            simulatorPattern());
        if (!simulator.waitForReadyRead(5000)) {
            state.SkipWithError("the indicator simulator did not start");
            return;
        }
    }
    SecondStation other(s.folder->databasePath());
    for (auto _ : state) {
        auto screen = openWeighingScreen();
        quint64 reads = 0;
        qint64 bytes = 0;
        QObject::connect(&screen->indicatorLink(), &IndicatorLink::readingChanged, screen.get(),
                         [&reads](int indicator) {
                             if (indicator == 1)
                                 ++reads;
                         });
        QObject::connect(&screen->indicatorLink().transport1(), &SerialTransport::chunkReceived, screen.get(),
                         [&bytes](const QByteArray &chunk) { bytes += chunk.size(); });
        int saves = 0;
        QTimer saving;
        QObject::connect(&saving, &QTimer::timeout, [&] { anotherStationSaves(other, ++saves); });
        if (work == Work::ReadingsAndSaves)
            saving.start(2000);
        QList<QPair<double, double>> samples;
        QElapsedTimer clock;
        clock.start();
        const qint64 endMs = qint64(minutes()) * 60 * 1000;
        while (clock.elapsed() < endMs) {
            QTest::qWait(KSampleMs);
            samples.append({double(clock.elapsed()) / 1000.0, residentMiB()});
        }
        saving.stop();
        const double seconds = double(clock.elapsed()) / 1000.0;
        state.SetIterationTime(seconds);
        const double perSecond = slopePerSecond(samples);
        const double readsPerSecond = double(reads) / seconds;
        const int frameLength = int(IndicatorFrames::encode(IndicatorFrames::Format::StxSign, 0, 0).size());
        state.counters["RSS_first_MiB"] = samples.isEmpty() ? 0 : samples.first().second;
        state.counters["RSS_last_MiB"] = samples.isEmpty() ? 0 : samples.last().second;
        state.counters["MiB_per_h"] = perSecond * 3600;
        state.counters["readings_per_s"] = readsPerSecond;
        state.counters["frames_per_s"] = double(bytes) / frameLength / seconds;
        state.counters["saves"] = saves;
        if (readsPerSecond > 0)
            state.counters["MiB_per_h_of_readings"] =
                perSecond * 3600 * KUsualReadingsPerSecond / readsPerSecond;
        QString trend;
        for (const auto &[t, mib] : std::as_const(samples))
            trend += QStringLiteral(" %1s:%2").arg(t, 0, 'f', 0).arg(mib, 0, 'f', 2);
        state.SetLabel(trend.trimmed().toStdString());
    }
    simulator.kill();
    simulator.waitForFinished(5000);
    // The simulator's pseudo-terminals go with it; the folder is removed only after them.
    if (!QTest::qWaitFor([&s] { return !QFileInfo::exists(s.programEnd); }, 5000))
        state.SkipWithError("the pseudo-terminals outlived the simulator");
}

void BM_ScreenAtLinePace(benchmark::State &state)
{
    runScreen(state, Work::Readings);
}
BENCHMARK(BM_ScreenAtLinePace)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ScreenAtLinePaceWhileAnotherStationSaves(benchmark::State &state)
{
    runScreen(state, Work::ReadingsAndSaves);
}
BENCHMARK(BM_ScreenAtLinePaceWhileAnotherStationSaves)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void BM_ScreenWithoutReadings(benchmark::State &state)
{
    runScreen(state, Work::Nothing);
}
BENCHMARK(BM_ScreenWithoutReadings)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    BenchRun run;
    run.application = BenchRun::Application::Widgets;
    run.answeredMessages = true;
    run.prepare = [] { return station().folder ? QString() : QStringLiteral("no program folder"); };
    run.finish = [] { releaseWeighingStation(station().folder); };
    return runBenchmarks(argc, argv, run);
}
