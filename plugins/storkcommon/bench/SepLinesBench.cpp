// The SEP line operations on lines of 100,000 pixels (random, all set, alternating)
// beside the project's run-length codec, PackBits, coding and decoding the same bytes:
// the floor a line coder is compared with. Counter MB_s: megabytes of raw line a
// second (this side); x_anchor: our time over PackBits'.
#include "platform/base/PackBits.h"
#include "platform/base/bench/SideBySide.h"
#include "plugins/storkcommon/SepLines.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

using namespace tvrk::stork;

constexpr int32_t kPixels = 100000;
constexpr int32_t kRaw = SepLineBytes(kPixels);
// Lines handled in one timed call. Rate multiplies by the same number, so a loop with another
// count would report a wrong speed.
constexpr int kBatch = 20;

std::vector<uint8_t> Line(int kind)
{
    std::vector<uint8_t> line(static_cast<size_t>(kRaw));
    // The fixed seed gives the same random line in each run, so results can be compared between
    // runs. The alternating line, 0xAA, varies from pixel to pixel but is one repeated byte, which
    // PackBits sees as a run just like the line of 0xFF.
    std::mt19937 random(3);
    for (auto& b : line)
        b = kind == 0 ? uint8_t(random()) : kind == 1 ? uint8_t(0xFF) : uint8_t(0xAA);
    return line;
}

void Rate(benchmark::State& state)
{
    // Call this after the measurement, when iterations() holds the final count. The raw line size
    // is counted even when the input is coded, so encoding and decoding speeds share one scale.
    state.counters["MB_s"] = benchmark::Counter(double(kRaw) * kBatch * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void BM_EncodeSepLineVsPackBits(benchmark::State& state)
{
    const std::vector<uint8_t> line = Line(int(state.range(0)));
    // EncodeSepLine is not told the buffer's size, so the room must be there beforehand: eight
    // bytes for each raw one.
    std::vector<uint8_t> code(size_t(kRaw) * 8);
    std::vector<uint8_t> packed;
    // Reserved outside the timed part, and clear() keeps the capacity, so growing the vector does
    // not count against PackBits.
    packed.reserve(tvrk::base::PackBits::MaxEncodedSize(line.size()));
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (int i = 0; i < kBatch; ++i)
                benchmark::DoNotOptimize(EncodeSepLine(line.data(), kRaw, code.data()));
        },
        [&] {
            for (int i = 0; i < kBatch; ++i) {
                packed.clear();
                benchmark::DoNotOptimize(tvrk::base::PackBits::Encode(line.data(), line.size(), packed));
            }
        });
    Rate(state);
}

void BM_DecodeSepLineVsPackBits(benchmark::State& state)
{
    const std::vector<uint8_t> line = Line(int(state.range(0)));
    std::vector<uint8_t> code(size_t(kRaw) * 8);
    // Coded once before timing and cut to the returned length, so the decoder is given the code
    // alone and not the spare room.
    code.resize(size_t(EncodeSepLine(line.data(), kRaw, code.data())));
    std::vector<uint8_t> packed;
    tvrk::base::PackBits::Encode(line.data(), line.size(), packed);
    std::vector<uint8_t> out(line.size());
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (int i = 0; i < kBatch; ++i)
                DecodeSepLine(code.data(), int32_t(code.size()), out.data(), kRaw);
            // The decoded bytes are the only result, so the buffer is passed on to keep the
            // compiler from dropping the work.
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            for (int i = 0; i < kBatch; ++i)
                benchmark::DoNotOptimize(
                    tvrk::base::PackBits::Decode(packed.data(), packed.size(), out.data(), out.size()));
        });
    Rate(state);
}

void BM_ReverseLinePixelsVsPackBitsDecode(benchmark::State& state)
{
    const std::vector<uint8_t> line = Line(int(state.range(0)));
    std::vector<uint8_t> out(line.size());
    std::vector<uint8_t> packed;
    tvrk::base::PackBits::Encode(line.data(), line.size(), packed);
    tvrk::bench::SideBySide(
        state,
        [&] {
            // Three pixels short of the full line makes it end inside a byte: 99,997 = 12,499 * 8
            // + 5, while 100,000 fills whole bytes.
            for (int i = 0; i < kBatch; ++i)
                ReverseLinePixels(line.data(), out.data(), kPixels - 3);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            for (int i = 0; i < kBatch; ++i)
                benchmark::DoNotOptimize(
                    tvrk::base::PackBits::Decode(packed.data(), packed.size(), out.data(), out.size()));
        });
    Rate(state);
}

// 0 random, 1 all set, 2 alternating.
BENCHMARK(BM_EncodeSepLineVsPackBits)->UseManualTime()->Arg(0)->Arg(1)->Arg(2);
// The argument reaches Line through state.range(0) and picks the pattern.
BENCHMARK(BM_DecodeSepLineVsPackBits)->UseManualTime()->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_ReverseLinePixelsVsPackBitsDecode)->UseManualTime()->Arg(0)->Arg(1)->Arg(2);

} // namespace
