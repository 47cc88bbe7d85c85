/*
 * Turns the values a benchmark collected per measure into Google Benchmark counters, and reads the
 * process's memory from Linux's /proc files and glibc's heap statistics. report takes each
 * measure's minimum, median and maximum, and pairs two measures run by run for ratios.
 */
#include "benchfigures.h"

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct Spread
{
    double min = 0, median = 0, max = 0;
};

// Takes the values by copy, so sorting leaves the stored run order that report pairs by index;
// empty input gives all zeros.
Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count takes the mean of the two middle values: {4,1,3,2} sorts to 1,2,3,4 and gives
    // (2+3)/2 = 2.5.
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

void put(benchmark::State &state, const std::string &name, const Spread &s)
{
    state.counters[name + "_min"] = s.min;
    state.counters[name + "_med"] = s.median;
    state.counters[name + "_max"] = s.max;
}

} // namespace

void BenchFigures::report(benchmark::State &state,
                          const std::vector<std::pair<std::string, std::string>> &ratios) const
{
    for (const auto &[measure, values] : m_values)
        put(state, measure, spreadOf(values));
    for (const auto &[first, second] : ratios) {
        const auto a = m_values.find(first), b = m_values.find(second);
        if (a == m_values.end() || b == m_values.end())
            continue;
        std::vector<double> perRun;
        // Runs pair by index up to the shorter list; a baseline not above zero is left out, so
        // nothing divides by zero.
        for (size_t i = 0; i < a->second.size() && i < b->second.size(); ++i)
            if (b->second[i] > 0)
                perRun.push_back(a->second[i] / b->second[i]);
        put(state, first + "_per_" + second, spreadOf(perRun));
    }
}

double BenchFigures::median(const std::string &measure) const
{
    const auto it = m_values.find(measure);
    return it == m_values.end() ? 0 : spreadOf(it->second).median;
}

void resetPeakResident()
{
    if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

namespace {

double statusMiB(const char *key)
{
    double kib = 0;
    const size_t length = std::strlen(key);
    if (std::FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // The figure after the key is in kB and a repeated key's last line wins: "VmRSS:   2048
        // kB" gives 2048 / 1024 = 2 MiB, and an unreadable file or missing key gives 0.
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, key, length) == 0)
                kib = std::atof(line + length);
        std::fclose(f);
    }
    return kib / 1024.0;
}

} // namespace

double peakResidentMiB()
{
    return statusMiB("VmHWM:");
}

double residentMiB()
{
    return statusMiB("VmRSS:");
}

double heapInUseMiB()
{
    const struct mallinfo2 heap = mallinfo2();
    return double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
}
