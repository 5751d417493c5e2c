// The trap kernel over a 1024 x 1024 tile of a 4-channel interleaved 8-bit image
// (target channel 0, three entries on channels 1 to 3, tolerance 255), beside
// libvips' rank filter taking the minimum of the target band over the same window
// (what a user would otherwise approximate a spread with), on the same pixels in
// this binary. An iteration traps one strip of 16 rows of the tile (the next one
// each time); libvips ranks the whole tile. Counters: Mpixel/s of destination
// pixels. The banded run splits a strip over four threads, each with its own
// filter, masks and stack, and checks that its output is bit-identical to the
// single-threaded run.

#include "plugins/saltrix/CPIHalftonePatternDrawerGW.h"
#include "plugins/saltrix/CTrappingIF.h"

#include "plugins/saltrix/tests/TrapFixtures.h"

#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kSide = 1024;
constexpr int32_t kChannels = 4;
constexpr int32_t kEntries = 3;
constexpr int32_t kStripRows = 16;

void StartVips()
{
    static const bool started = [] {
        const bool ok = VIPS_INIT("tvrk_saltrix_bench") == 0;
        vips_cache_set_max(0);
        return ok;
    }();
    (void)started;
}

// The tile with its margin: every channel inked at the given coverage, ink values
// spread over 0..200, the rest 255.
struct Tile : traptest::Image
{
    Tile(int32_t radius, int32_t coverage) : Image(kSide + 2 * radius, kSide + 2 * radius, kChannels)
    {
        std::mt19937 random(1234567u + uint32_t(radius * 100 + coverage));
        std::uniform_int_distribution<int> percent(0, 99), ink(0, 200);
        for (uint8_t& byte : bytes)
            byte = percent(random) < coverage ? static_cast<uint8_t>(ink(random)) : 255;
    }
};

const Tile& SharedTile(int32_t radius, int32_t coverage)
{
    static std::map<std::pair<int32_t, int32_t>, std::unique_ptr<Tile>> tiles;
    auto& tile = tiles[{radius, coverage}];
    if (!tile)
        tile = std::make_unique<Tile>(radius, coverage);
    return *tile;
}

// One filter with its own masks: round spots of hardness 50 % drawn by the
// shape painter and copied word for word.
struct Trapper
{
    Trapper(int32_t radius, int32_t method) : filter(&controller)
    {
        const int32_t window = 2 * radius + 1;
        CPIHalftonePatternDrawerGW drawer;
        const HalftonePatternParams shape{kHalftoneRound, 128};
        drawer.Render(VRect{0, 0, window, window}, &shape, nullptr);
        NOffscreen* image = drawer.GetOffscreen();
        const uint8_t* drawn = image->LockPixels();
        TrappingParams p{};
        p.margin = radius;
        p.targetChannel = 0;
        p.tolerance = 255;
        p.entryCount = kEntries;
        for (int32_t j = 0; j < kEntries; ++j) {
            masks[j].resize(size_t(window) * size_t(window));
            for (int32_t y = 0; y < window; ++y)
                std::memcpy(&masks[j][size_t(y) * size_t(window)], drawn + size_t(y) * image->GetRowBytes(),
                            size_t(window) * 4);
            TImageRect& m = p.masks[j];
            m.Bounds = VRect{0, 0, window, window};
            m.ColumnStep = 4;
            m.PlaneStep = 1;
            m.RowStep = window * 4;
            m.Data = reinterpret_cast<uint8_t*>(masks[j].data());
            p.thresholds[j] = 255;
            p.sourceChannels[j] = j + 1;
            p.methods[j] = method;
        }
        image->UnlockPixels();
        filter.SetParameters(&p);
    }
    CNewDataController controller;
    CTrappingPreciseIF filter;
    std::vector<uint32_t> masks[kEntries];
};

int16_t TrapRows(Trapper& trapper, Tile& tile, std::vector<uint8_t>& out, int32_t top, int32_t bottom)
{
    TImageRect source = tile.Rect();
    TImageRect destination{};
    destination.Kind = 2;
    destination.Bounds = VRect{0, 0, kSide, kSide};
    destination.ColumnStep = 1;
    destination.RowStep = kSide;
    destination.PlaneStep = 1;
    destination.Data = out.data();
    return trapper.filter.FilterPixels(&source, &destination, VPoint{top, 0}, VRect{top, 0, bottom, kSide});
}

void SetRate(benchmark::State& state, int32_t rowsPerIteration)
{
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(kSide) * rowsPerIteration * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// Arguments: size (radius), coverage in percent, method.
void BM_TrapKernel(benchmark::State& state)
{
    const int32_t radius = int32_t(state.range(0));
    Tile& tile = const_cast<Tile&>(SharedTile(radius, int32_t(state.range(1))));
    Trapper trapper(radius, int32_t(state.range(2)));
    std::vector<uint8_t> out(size_t(kSide) * kSide);
    int32_t top = 0;
    for (auto _ : state) {
        if (TrapRows(trapper, tile, out, top, top + kStripRows) != 0)
            state.SkipWithError("trap failed");
        benchmark::DoNotOptimize(out.data());
        top = (top + kStripRows) % kSide;
    }
    SetRate(state, kStripRows);
}

// Four bands on four threads, each with its own filter, masks and stack; checked
// against the single-threaded output.
void BM_TrapKernelFourBands(benchmark::State& state)
{
    constexpr int32_t kBands = 4;
    const int32_t radius = int32_t(state.range(0));
    const int32_t method = int32_t(state.range(2));
    Tile& tile = const_cast<Tile&>(SharedTile(radius, int32_t(state.range(1))));
    std::vector<std::unique_ptr<Trapper>> trappers;
    for (int32_t i = 0; i < kBands; ++i)
        trappers.push_back(std::make_unique<Trapper>(radius, method));
    std::vector<uint8_t> single(size_t(kSide) * kSide), banded(single.size());
    {
        Trapper reference(radius, method);
        TrapRows(reference, tile, single, 0, kStripRows);
    }
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int32_t i = 0; i < kBands; ++i)
            threads.emplace_back([&, i] {
                TrapRows(*trappers[i], tile, banded, i * kStripRows / kBands, (i + 1) * kStripRows / kBands);
            });
        for (std::thread& t : threads)
            t.join();
        benchmark::DoNotOptimize(banded.data());
    }
    if (banded != single)
        state.SkipWithError("banded output differs from the single-threaded run");
    SetRate(state, kStripRows);
}

// libvips: the minimum of the target band over the same square window.
void BM_VipsRankMinimum(benchmark::State& state)
{
    StartVips();
    const int32_t radius = int32_t(state.range(0));
    const int32_t window = 2 * radius + 1;
    Tile& tile = const_cast<Tile&>(SharedTile(radius, int32_t(state.range(1))));
    VipsImage* all = vips_image_new_from_memory(tile.bytes.data(), tile.bytes.size(), tile.width, tile.height,
                                                kChannels, VIPS_FORMAT_UCHAR);
    for (auto _ : state) {
        VipsImage* band = nullptr;
        VipsImage* ranked = nullptr;
        VipsImage* memory = vips_image_new_memory();
        const bool ok = vips_extract_band(all, &band, 0, nullptr) == 0 &&
                        vips_rank(band, &ranked, window, window, 0, nullptr) == 0 &&
                        vips_image_write(ranked, memory) == 0;
        if (!ok)
            state.SkipWithError(vips_error_buffer());
        if (band)
            g_object_unref(band);
        if (ranked)
            g_object_unref(ranked);
        g_object_unref(memory);
    }
    g_object_unref(all);
    SetRate(state, kSide);
}

void TrapArguments(benchmark::internal::Benchmark* b)
{
    for (int64_t radius : {1, 5, 20})
        for (int64_t coverage : {30, 70})
            for (int64_t method : {0, 1})
                b->Args({radius, coverage, method});
    b->ArgNames({"size", "ink%", "method"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void RankArguments(benchmark::internal::Benchmark* b)
{
    for (int64_t radius : {1, 5, 20})
        for (int64_t coverage : {30, 70})
            b->Args({radius, coverage, 0});
    b->ArgNames({"size", "ink%", "method"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_TrapKernel)->Apply(TrapArguments);
BENCHMARK(BM_TrapKernelFourBands)->Apply(TrapArguments);
BENCHMARK(BM_VipsRankMinimum)->Apply(RankArguments);

} // namespace
