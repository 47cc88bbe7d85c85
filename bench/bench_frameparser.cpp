#include "weighing/frameparser.h"
#include "weighing/indicatorframes.h"

#include <benchmark/benchmark.h>

// Chunk parsing against the line: at 9600 baud an indicator delivers about 960 bytes a second.
namespace {

constexpr double kLineBytesPerSecond = 960.0;

void parseChunk(benchmark::State &state, IndicatorFrames::Format format)
{
    QByteArray chunk;
    for (int i = 0; i < 16; ++i)
        chunk += IndicatorFrames::encode(format, 12000 + (i % 3) * 20, 0);
    const FrameFormat f = IndicatorFrames::frameFormat(format);
    for (auto _ : state)
        benchmark::DoNotOptimize(FrameParser::parseChunk(chunk, f, 3));
    state.SetBytesProcessed(int64_t(state.iterations()) * chunk.size());
    state.counters["x9600baud"] = benchmark::Counter(double(state.iterations()) * chunk.size() / kLineBytesPerSecond,
                                                     benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK_CAPTURE(parseChunk, stx, IndicatorFrames::Format::StxSign);
BENCHMARK_CAPTURE(parseChunk, packed, IndicatorFrames::Format::Packed);
BENCHMARK_CAPTURE(parseChunk, toledo, IndicatorFrames::Format::Toledo);

BENCHMARK_MAIN();
