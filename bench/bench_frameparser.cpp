// Frame decoding of every indicator format against the least a decoder could do: a scanner that finds
// each start byte with memchr and reads the digits at the value's place, checking nothing. Both read the
// same chunks: a stream of frames cut into reads of about sixteen frames that fall anywhere in a frame.
#include "weighing/indicator/frameparser.h"
#include "weighing/indicator/indicatorframes.h"

#include "benchrun.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

struct Chunks
{
    QList<QByteArray> pieces;
    qint64 bytes = 0;
};

Chunks chunksOf(IndicatorFrames::Format format)
{
    QByteArray stream;
    for (int i = 0; i < 64; ++i)
        stream += IndicatorFrames::encode(format, 12000 + (i % 3) * 20, 0);
    const int frameLength = IndicatorFrames::frameFormat(format).frameLength();
    // 16 frames less a few bytes: every read ends inside a frame at another place.
    const int size = 16 * frameLength - 5;
    Chunks c;
    for (int at = 0; at < stream.size(); at += size)
        c.pieces << stream.mid(at, size);
    c.bytes = stream.size();
    return c;
}

void decode(benchmark::State &state, IndicatorFrames::Format format)
{
    const Chunks chunks = chunksOf(format);
    const FrameFormat f = IndicatorFrames::frameFormat(format);
    FrameStream stream(f);
    qint64 readings = 0;
    for (auto _ : state) {
        for (const QByteArray &piece : chunks.pieces) {
            for (const uchar *frame : stream.feed(piece)) {
                Reading r;
                readings += FrameParser::decodeFrame(frame, f, 0, r);
                benchmark::DoNotOptimize(r);
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * chunks.bytes);
    state.counters["readings/iteration"] = double(readings) / double(state.iterations());
}

// Finds start bytes and adds up the digits behind them: no frame length, no trailer, no sign, no text.
void memchrScanner(benchmark::State &state, IndicatorFrames::Format format)
{
    const Chunks chunks = chunksOf(format);
    const FrameFormat f = IndicatorFrames::frameFormat(format);
    const int first = 1 + f.SpaceNumber;
    for (auto _ : state) {
        for (const QByteArray &piece : chunks.pieces) {
            const char *p = piece.constData();
            const char *end = p + piece.size();
            while ((p = static_cast<const char *>(std::memchr(p, f.StartTag, size_t(end - p))))) {
                if (end - p < first + f.ValidNumber)
                    break;
                long value = 0;
                for (int i = 0; i < f.ValidNumber; ++i) {
                    const unsigned char c = uchar(p[first + i]);
                    if (f.StoreFormat == 1)
                        value = value * 100 + (c >> 4) * 10 + (c & 15);
                    else if (c >= '0' && c <= '9')
                        value = value * 10 + (c - '0');
                }
                benchmark::DoNotOptimize(value);
                p += first + f.ValidNumber;
            }
        }
    }
    state.SetBytesProcessed(state.iterations() * chunks.bytes);
}

// The readings as text lists, one chunk seen alone, as the port set-up's monitor uses them.
void parseChunkAlone(benchmark::State &state, IndicatorFrames::Format format)
{
    const Chunks chunks = chunksOf(format);
    const FrameFormat f = IndicatorFrames::frameFormat(format);
    for (auto _ : state) {
        for (const QByteArray &piece : chunks.pieces)
            benchmark::DoNotOptimize(FrameParser::parseChunk(piece, f, 0));
    }
    state.SetBytesProcessed(state.iterations() * chunks.bytes);
}

} // namespace

#define FORMATS(fn)                                                                                          \
    BENCHMARK_CAPTURE(fn, stx, IndicatorFrames::Format::StxSign);                                            \
    BENCHMARK_CAPTURE(fn, equals, IndicatorFrames::Format::EqualsReversed);                                  \
    BENCHMARK_CAPTURE(fn, packed, IndicatorFrames::Format::Packed);                                          \
    BENCHMARK_CAPTURE(fn, wg, IndicatorFrames::Format::WeighGross);                                          \
    BENCHMARK_CAPTURE(fn, toledo, IndicatorFrames::Format::Toledo)

FORMATS(decode);
FORMATS(memchrScanner);
FORMATS(parseChunkAlone);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
