// Pixel rectangles: copies with equal channel tables (byte runs) and with
// differing tables (sample by sample) beside memcpy of the same bytes; a planar
// copy; resampling through the box and the area sampler; tiling.
#include "libs/geometric/PixelRects.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct Image
{
    std::vector<uint8_t> bytes;
    TImageRect rect{};

    Image(int32_t w, int32_t h, int n, bool planar)
    {
        // The cast comes first so that the whole product is computed in size_t. Filling with 1
        // also touches the memory before any timing starts.
        bytes.assign(static_cast<size_t>(w) * h * n, 1);
        rect.Kind = 3;
        rect.Bounds = {0, 0, h, w};
        // The index of the last channel, not the number of channels.
        rect.LastChannel = static_cast<int16_t>(n - 1);
        // Steps are in samples, one byte each here. Interleaved 4096 x 4096 x 4 gives column 4,
        // row 16384, plane 1; planar 2048 x 2048 x 8 gives 1, 2048 and 4194304.
        rect.ColumnStep = planar ? 1 : n;
        rect.RowStep = planar ? w : w * n;
        rect.PlaneStep = planar ? w * h : 1;
        for (int i = 0; i < kImageRectChannels; ++i)
            rect.ChannelTable[i] = static_cast<int16_t>(i);
        rect.Data = bytes.data();
        rect.Depth = 8;
    }
};

// pixels is the count for one iteration; kIsRate divides the total by the elapsed time.
void Report(benchmark::State& state, int64_t pixels)
{
    state.counters["MPixel/s"] =
        benchmark::Counter(static_cast<double>(pixels) * static_cast<double>(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate);
}

constexpr int32_t kSide = 4096;

void CopyEqualTables(benchmark::State& state)
{
    // Static because the library may call the function several times while it settles the
    // iteration count; the 64 MiB images are then built only once.
    static Image s(kSide, kSide, 4, false);
    static Image d(kSide, kSide, 4, false);
    const VRect all{0, 0, kSide, kSide};
    for (auto _ : state)
        benchmark::DoNotOptimize(CopyPixelRect(s.rect, d.rect, all, all));
    Report(state, int64_t{kSide} * kSide);
}

void CopyDifferingTables(benchmark::State& state)
{
    static Image s(kSide, kSide, 4, false);
    static Image d(kSide, kSide, 4, false);
    // Swapping channels 0 and 2 in the destination alone makes the two tables differ. These
    // statics belong to this function, so the other benchmarks keep equal tables.
    d.rect.ChannelTable[0] = 2;
    d.rect.ChannelTable[2] = 0;
    const VRect all{0, 0, kSide, kSide};
    for (auto _ : state)
        benchmark::DoNotOptimize(CopyPixelRect(s.rect, d.rect, all, all));
    Report(state, int64_t{kSide} * kSide);
}

void MemcpySameBytes(benchmark::State& state)
{
    static Image s(kSide, kSide, 4, false);
    static Image d(kSide, kSide, 4, false);
    for (auto _ : state) {
        std::memcpy(d.bytes.data(), s.bytes.data(), s.bytes.size());
        // Makes the compiler treat the copied bytes as used, so the memcpy cannot be dropped.
        benchmark::ClobberMemory();
    }
    Report(state, int64_t{kSide} * kSide);
}

void CopyPlanar8(benchmark::State& state)
{
    static Image s(2048, 2048, 8, true);
    static Image d(2048, 2048, 8, true);
    const VRect all{0, 0, 2048, 2048};
    for (auto _ : state)
        benchmark::DoNotOptimize(CopyPixelRect(s.rect, d.rect, all, all));
    Report(state, int64_t{2048} * 2048);
}

// 4096 to 256 is a whole ratio of 16 in each direction. The rate counts destination pixels, so it
// does not compare directly with the plain copies.
void ResampleBox(benchmark::State& state)
{
    static Image s(kSide, kSide, 4, false);
    static Image d(256, 256, 4, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(CopyPixelRect(s.rect, d.rect, {0, 0, kSide, kSide}, {0, 0, 256, 256}));
    Report(state, int64_t{256} * 256);
}

// 4096 to 1000 is a ratio of 4.096, so source and destination pixel edges mostly do not line up.
void ResampleArea(benchmark::State& state)
{
    static Image s(kSide, kSide, 4, false);
    static Image d(1000, 1000, 4, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(CopyPixelRect(s.rect, d.rect, {0, 0, kSide, kSide}, {0, 0, 1000, 1000}));
    Report(state, int64_t{1000} * 1000);
}

// The 64-pixel tile fits 64 times in each direction, 4096 whole tiles with none cut at the edge.
void Tiled(benchmark::State& state)
{
    static Image s(64, 64, 4, false);
    static Image d(kSide, kSide, 4, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(CopyPixelRectTiled(s.rect, d.rect, {0, 0, 64, 64}, {0, 0, kSide, kSide}));
    Report(state, int64_t{kSide} * kSide);
}

BENCHMARK(CopyEqualTables)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyDifferingTables)->Unit(benchmark::kMillisecond);
BENCHMARK(MemcpySameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(CopyPlanar8)->Unit(benchmark::kMillisecond);
BENCHMARK(ResampleBox)->Unit(benchmark::kMillisecond);
BENCHMARK(ResampleArea)->Unit(benchmark::kMillisecond);
BENCHMARK(Tiled)->Unit(benchmark::kMillisecond);

} // namespace
