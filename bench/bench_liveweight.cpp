// What a weight that changes with every read costs in CPU time: the live-weight writer as the link uses
// it (writes coalesced, at most one every MinWriteIntervalMs) against the same writer writing every value
// handed to it, as it did before. Each iteration is one second of reads at 20 a second, each with a new
// weight; its time is the CPU time the whole process spent meanwhile (the writer's thread included), so
// the time per iteration is the share of a core the live weight takes.
#include "frame/datamodule.h"
#include "weighing/indicator/liveweightwriter.h"

#include "benchfolder.h"
#include "benchrun.h"

#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr int kReadsPerSecond = 20;

BenchFolder &folder()
{
    static BenchFolder f{BenchFolder::Open::Local};
    if (!f.ok())
        qFatal("cannot open the database: %s", qPrintable(f.error()));
    return f;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void changingWeight(benchmark::State &state, int minWriteIntervalMs)
{
    folder();
    LiveWeightWriter writer(nullptr, minWriteIntervalMs);
    double weight = 12000;
    quint64 writes = 0;
    for (auto _ : state) {
        const quint64 before = writer.writes();
        const double cpu = processCpuSeconds();
        for (int i = 0; i < kReadsPerSecond; ++i) {
            writer.post(weight += 20);
            QThread::msleep(1000 / kReadsPerSecond);
        }
        writer.waitIdle(10000);
        state.SetIterationTime(processCpuSeconds() - cpu);
        writes += writer.writes() - before;
    }
    state.counters["writes/s"] = double(writes) / double(state.iterations());
}

void coalescedWrites(benchmark::State &state)
{
    changingWeight(state, LiveWeightWriter::MinWriteIntervalMs);
}

// The baseline: every value written.
void everyValueWritten(benchmark::State &state)
{
    changingWeight(state, 0);
}

void measured(benchmark::internal::Benchmark *b)
{
    b->UseManualTime()->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
    b->ComputeStatistics("min",
                         [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max",
                         [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); });
}

BENCHMARK(coalescedWrites)->Apply(measured);
BENCHMARK(everyValueWritten)->Apply(measured);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
