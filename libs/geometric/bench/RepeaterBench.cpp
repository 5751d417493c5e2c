// Repeat tiles: reading pixels through a 1/3 brick over 2048² positions beside
// reading the same tile without the repeat (plain indexing), and walking the tiles of
// a 37 × 41 lattice with a half drop or a half brick over a strip, a band and a roll,
// each through the geometry library's walk beside the repeat library's walk over the
// same lattice and rectangle.
#include "libs/geometric/CImageRapp.h"
#include "libs/geometric/CRepeaterIterator.h"
#include "libs/rapport/NRepeater.h"
#include "libs/rapport/NRepeaterIterator.h"

#include <benchmark/benchmark.h>

#include <string>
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

// The walked rectangles: a strip along a roll (a half drop, many columns of a few
// rows), the same across (a half brick, a few columns of many rows), a band of a
// document as the host hands it to a stage, and a whole roll.
struct WalkCase
{
    bool brick;
    int32_t width, height;
};
constexpr WalkCase kWalkCases[] = {
    {false, 2000000, 100}, // strip, half drop
    {true, 100, 2000000},  // strip, half brick
    {false, 30000, 256},   // band, half drop
    {false, 20000, 20000}, // roll, half drop
};

VRapport HalfShift(bool brick)
{
    VRapport record{};
    record.tileType = brick ? 1 : 0;
    record.offsetNum = 1;
    record.offsetDen = 2;
    record.tileBottom = 41;
    record.tileRight = 37;
    return record;
}

void SetWalkLabel(benchmark::State& state, const WalkCase& c, int tiles)
{
    state.SetLabel(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.brick ? " brick" : " drop"));
    state.counters["tiles"] = tiles;
}

void WalkCRepeater(benchmark::State& state)
{
    const WalkCase& c = kWalkCases[state.range(0)];
    const CRepeater repeater(HalfShift(c.brick), 0, 0);
    int tiles = 0;
    for (auto _ : state) {
        CRepeaterIterator it(repeater);
        VRect tile{};
        VRect part{};
        tiles = 0;
        for (bool more = it.Begin({0, 0, c.height, c.width}, tile, part, 1); more; more = it.Next(tile, part))
            ++tiles;
        benchmark::DoNotOptimize(tiles);
    }
    SetWalkLabel(state, c, tiles);
}

void WalkNRepeater(benchmark::State& state)
{
    const WalkCase& c = kWalkCases[state.range(0)];
    NRepeater repeater;
    repeater.Configure(HalfShift(c.brick), 0, 0);
    int tiles = 0;
    for (auto _ : state) {
        NRepeaterIterator it(&repeater);
        RapportRect source{};
        RapportRect destination{};
        tiles = 0;
        for (bool more = it.Begin({0, 0, c.height, c.width}, 1.0, source, destination); more;
             more = it.Next(source, destination))
            ++tiles;
        benchmark::DoNotOptimize(tiles);
    }
    SetWalkLabel(state, c, tiles);
}

BENCHMARK(GetPixelBrick)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainTileIndexing)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkCRepeater)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(WalkNRepeater)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
