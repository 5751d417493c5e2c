// The tile transfer splits every strip it copies from a brick or drop repeat.
#include "libs/utilities/RepeatTileLayout.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Strips of 64 rows by 200 columns swept over a 4x4 area of 512x384 tiles.
std::vector<RapportRect> Strips()
{
    std::vector<RapportRect> strips;
    for (int32_t top = -384; top < 3 * 384; top += 61)
        for (int32_t left = -512; left < 3 * 512; left += 173)
            strips.push_back(RapportRect{top, left, top + 64, left + 200});
    return strips;
}

void SplitSweep(benchmark::State& state, bool byRow)
{
    RepeatTileLayout layout{};
    layout.byRow = byRow ? 1 : 0;
    layout.shiftNumerator = 1;
    layout.shiftDenominator = 3;
    layout.tile = RapportRect{0, 0, 384, 512};
    const std::vector<RapportRect> strips = Strips();
    RapportRect source[4];
    RapportRect destination[4];
    uint32_t mask = 0;
    for (auto _ : state) {
        for (const RapportRect& strip : strips) {
            SplitRectOverTile(strip, layout, source, destination, mask);
            benchmark::DoNotOptimize(mask);
            benchmark::DoNotOptimize(source);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(strips.size()));
}

void BM_SplitRectOverTileBrick(benchmark::State& state)
{
    SplitSweep(state, true);
}
void BM_SplitRectOverTileDrop(benchmark::State& state)
{
    SplitSweep(state, false);
}
BENCHMARK(BM_SplitRectOverTileBrick);
BENCHMARK(BM_SplitRectOverTileDrop);

} // namespace
