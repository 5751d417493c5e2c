// Repeat tiles: reading pixels through a 1/3 brick over 2048² positions beside
// reading the same tile without the repeat (plain indexing), and walking the
// tiles of a 37 × 41 lattice with a half drop over a 20000² destination.
#include "libs/geometric/CImageRapp.h"
#include "libs/geometric/CRepeaterIterator.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Tile
{
    std::vector<uint8_t> pixels;
    TImageRect image{};
    VRapport record{};

    Tile()
    {
        pixels.assign(256 * 256 * 3, 7);
        image.Kind = 1;
        image.Bounds = {0, 0, 256, 256};
        image.LastChannel = 2;
        image.ColumnStep = 3;
        image.RowStep = 256 * 3;
        image.PlaneStep = 1;
        image.Data = pixels.data();
        record.tileType = 1;
        record.offsetNum = 1;
        record.offsetDen = 3;
        record.tileBottom = 256;
        record.tileRight = 256;
    }
};

void GetPixelBrick(benchmark::State& state)
{
    static Tile tile;
    const CImageRapp rapp(&tile.image, &tile.record);
    uint8_t out[3];
    for (auto _ : state) {
        unsigned sum = 0;
        for (int32_t y = 0; y < 2048; ++y)
            for (int32_t x = 0; x < 2048; ++x) {
                rapp.GetPixel(x, y, out, 0, 0, 0);
                sum += out[0];
            }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["MPixel/s"] = benchmark::Counter(
        2048.0 * 2048.0 * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void PlainTileIndexing(benchmark::State& state)
{
    static Tile tile;
    for (auto _ : state) {
        unsigned sum = 0;
        for (int32_t y = 0; y < 2048; ++y)
            for (int32_t x = 0; x < 2048; ++x)
                sum += tile.pixels[static_cast<size_t>((y & 255) * 256 * 3 + (x & 255) * 3)];
        benchmark::DoNotOptimize(sum);
    }
    state.counters["MPixel/s"] = benchmark::Counter(
        2048.0 * 2048.0 * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void WalkHalfDrop(benchmark::State& state)
{
    VRapport record{};
    record.offsetNum = 1;
    record.offsetDen = 2;
    record.tileBottom = 41;
    record.tileRight = 37;
    const CRepeater repeater(record, 0, 0);
    int tiles = 0;
    for (auto _ : state) {
        CRepeaterIterator it(repeater);
        VRect tile{};
        VRect part{};
        tiles = 0;
        for (bool more = it.Begin({0, 0, 20000, 20000}, tile, part, 1); more; more = it.Next(tile, part))
            ++tiles;
        benchmark::DoNotOptimize(tiles);
    }
    state.counters["tiles"] = tiles;
}

BENCHMARK(GetPixelBrick)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainTileIndexing)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkHalfDrop)->Unit(benchmark::kMillisecond);

} // namespace
