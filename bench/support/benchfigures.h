#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchmark {
class State;
}

// The figures of one benchmark over its runs: each measure's min, median and max, and for pairs of
// measures the ratio run by run (each run's path against the baseline of the same run), as counters
// `name_min`, `name_med`, `name_max`.
class BenchFigures
{
public:
    void add(const std::string &measure, double value) { m_values[measure].push_back(value); }
    // Counters for every measure, and `first_per_second` for each pair {first, second}.
    void report(benchmark::State &state,
                const std::vector<std::pair<std::string, std::string>> &ratios = {}) const;
    double median(const std::string &measure) const;

private:
    std::map<std::string, std::vector<double>> m_values;
};

// The process's peak resident memory since the last reset (Linux: the high-water mark the kernel keeps,
// reset through /proc/self/clear_refs), so that each case of one program has a peak of its own.
void resetPeakResident();
double peakResidentMiB();
// The process's resident memory now.
double residentMiB();
// The memory the process's allocations hold now, in every thread's heap: unlike the resident memory, it
// falls when memory is freed, and counts what a step holds when earlier steps left freed pages behind.
double heapInUseMiB();
