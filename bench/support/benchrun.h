#pragma once

#include <QString>

#include <functional>

namespace benchmark::internal {
class Benchmark;
}

// What every benchmark program does around its benchmarks: the application they need, the baseline
// programs checked before anything is measured, and the data module's connections closed while the
// application and its database drivers are still there.
//
//     int main(int argc, char **argv) {
//         BenchRun run;
//         run.application = BenchRun::Application::Widgets;
//         run.needsSqlite3 = true;
//         return runBenchmarks(argc, argv, run);
//     }
struct BenchRun
{
    enum class Application { Core, Gui, Widgets };
    Application application = Application::Core;
    // The sqlite3 shell is the baseline: without it the program ends before measuring anything.
    bool needsSqlite3 = false;
    // Message boxes are answered by the message layer instead of waiting for a person.
    bool answeredMessages = false;
    // Runs after the application is made; a message ends the program with it before any benchmark.
    std::function<QString()> prepare;
    // Runs after the benchmarks, before the data module goes.
    std::function<void()> finish;
};

int runBenchmarks(int argc, char **argv, const BenchRun &run = {});

// The process's peak resident memory so far, a high-water mark.
double peakMiB();
// The process's resident memory now: residentMiB() in benchfigures.h.

// Runs `b` five times (or as often as a later Repetitions() says) and reports the minimum, median and
// maximum of its time and counters over the runs (with the mean), without every run's own line:
//     BENCHMARK(BM_Path)->Apply(overRuns);
void overRuns(benchmark::internal::Benchmark *b);
