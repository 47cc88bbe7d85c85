// The whole 1# receive path per read (frames cut out of the line's bytes, readings, stability, the signals
// the screen shows, the live weight into temp_weight) against the path as it was: every frame's reading
// written to temp_weight as its own statement on the read's thread. Every read brings a new weight, so
// every read has a live weight to write.
#include "frame/datamodule.h"
#include "frame/indicatorsettingsmodule.h"
#include "frame/mdpublic.h"
#include "frame/sharedstate.h"
#include "weighing/indicator/indicatorframes.h"
#include "weighing/indicator/indicatorlink.h"

#include "benchfolder.h"
#include "benchrun.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr auto kFormat = IndicatorFrames::Format::StxSign;
constexpr int kFramesPerRead = 16;

struct BenchDatabase
{
    BenchFolder folder{BenchFolder::Open::Local};
    BenchDatabase()
    {
        if (!folder.ok())
            qFatal("cannot open the database: %s", qPrintable(folder.error()));
        indicatorSettingsModule().SysSetDecimal = 0;
        IndicatorFrames::frameFormat(kFormat).applyTo(indicatorSettingsModule().ScalePort1);
        Shared().Weighing.mode = WeighingMode::Normal;
        Shared().Weighing.startWeight = 500;
        Shared().Weighing.dwellMs = WeighingSettings::dwellMsOf(QStringLiteral("1000"));
    }
};

BenchDatabase &database()
{
    static BenchDatabase db;
    return db;
}

// Reads of sixteen frames each, the weight changing from read to read.
QList<QByteArray> reads()
{
    QList<QByteArray> r;
    for (int i = 0; i < 64; ++i)
        r << IndicatorFrames::encode(kFormat, 12000 + i * 20, 0).repeated(kFramesPerRead);
    return r;
}

void receivePath(benchmark::State &state)
{
    database();
    const QList<QByteArray> chunks = reads();
    IndicatorLink link;
    qint64 bytes = 0;
    int i = 0;
    for (auto _ : state) {
        const QByteArray &chunk = chunks.at(i++ % chunks.size());
        link.receivePort1Data(chunk);
        bytes += chunk.size();
    }
    link.liveWeight().waitIdle(10000);
    state.SetBytesProcessed(bytes);
    state.counters["writes/read"] = double(link.liveWeight().writes()) / double(state.iterations());
}
BENCHMARK(receivePath);

// What each read cost before: the same decoding, then one committed update per frame, waited for.
void perFrameWriteOnTheReadPath(benchmark::State &state)
{
    database();
    const QList<QByteArray> chunks = reads();
    const FrameFormat f = IndicatorFrames::frameFormat(kFormat);
    qint64 bytes = 0;
    int i = 0;
    for (auto _ : state) {
        const QByteArray &chunk = chunks.at(i++ % chunks.size());
        for (const QString &reading : FrameParser::parseChunk(chunk, f, 0))
            LocExecSQLStr(QStringLiteral("update temp_weight set weight = ?"), {reading.toDouble()});
        bytes += chunk.size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(perFrameWriteOnTheReadPath);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
