/*
 * Makes the Qt application a benchmark program asks for and checks that the sqlite3 shell is there
 * when needed. It runs the registered benchmarks only when the optional prepare step returns no
 * message. It then tears down in a fixed order: the benchmark library, the caller's finish step,
 * then the data module. It also provides the peak-memory figure and the repetition setup that
 * benchmarks apply.
 */
#include "benchrun.h"

#include "frame/datamodule.h"
#include "platform/widgets/messagelayer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include <algorithm>

#include <sys/resource.h>

int runBenchmarks(int argc, char **argv, const BenchRun &run)
{
    std::unique_ptr<QCoreApplication> app;
    if (run.application == BenchRun::Application::Core) {
        app = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        // An offscreen platform is chosen only when the environment names none, so window
        // benchmarks run without a display while an explicit choice is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (run.application == BenchRun::Application::Gui)
            app = std::make_unique<QGuiApplication>(argc, argv);
        else
            app = std::make_unique<QApplication>(argc, argv);
    }
    if (run.needsSqlite3 && QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        qFatal("the sqlite3 shell is needed as the baseline");
    if (run.answeredMessages)
        MessageLayer::setTestMode(true);
    benchmark::Initialize(&argc, argv);
    int status = 0;
    // A missing prepare step counts as success, giving an empty message; any message skips every
    // benchmark and makes the exit status 1.
    const QString unprepared = run.prepare ? run.prepare() : QString();
    if (unprepared.isEmpty()) {
        benchmark::RunSpecifiedBenchmarks();
    } else {
        std::fprintf(stderr, "%s: %s\n", argv[0], qPrintable(unprepared));
        status = 1;
    }
    benchmark::Shutdown();
    if (run.finish)
        run.finish();
    // This runs before `app` is destroyed at return, so the connections close while the
    // application still exists.
    destroyDataModule();
    return status;
}

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // For example, an ru_maxrss of 204800 kilobytes gives 200.0 MiB.
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void overRuns(benchmark::internal::Benchmark *b)
{
    // The library still computes its own mean, median and standard deviation; "min" and "max" are
    // added beside them, and only these aggregates are printed.
    b->Repetitions(5)
        ->ComputeStatistics(
            "min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics(
            "max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
        ->DisplayAggregatesOnly(true);
}
