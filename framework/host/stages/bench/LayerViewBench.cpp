// The bookkeeping of layer views and stages over a 32,768 x 32,768 view on 128-pixel
// tiles (65,536 tiles): ProcessViewRect when every tile is valid, NeedsUpdate over the
// whole view, and the per-channel dirty marks of a plus view over every tile. Each runs
// beside a memcpy of the bytes it keeps for the same tiles (counter x_anchor), and
// reports ns per tile (counter ns_per_tile).

#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/CPILayerViewPlus.h"
#include "framework/host/stages/bench/MemcpyAnchor.h"
#include "framework/host/tiles/bench/BenchHost.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using tvrk::host::ChannelPorts;

// The side is an exact multiple of the tile, 32,768 / 128 = 256, so the grid has no partial tiles
// and kTiles comes to 256 x 256 = 65,536. A side that left a remainder would make the per-tile
// figures wrong, because the division drops it.
constexpr int32_t kSide = 32768;
constexpr int32_t kTile = 128;
constexpr int32_t kTiles = (kSide / kTile) * (kSide / kTile);
constexpr VRect kView{0, 0, kSide, kSide};

ChannelSelection Rgb()
{
    ChannelSelection s = EmptyChannelSelection();
    s.mask[kChannelListComposite] = 0b111;
    return s;
}

void PerTile(benchmark::State& state)
{
    // The rate is iterations x tiles x 1e-9 over the time, and inverting it gives nanoseconds per
    // tile: an iteration of 65.536 microseconds reads as 1.
    state.counters["ns_per_tile"] = benchmark::Counter(
        double(kTiles) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ProcessViewRectAllValid(benchmark::State& state)
{
    BenchHost();
    // The grid must use kTile, or kTiles no longer counts the tiles the view really has.
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{kTile, kTile});
    CNewDataController controller;
    CPILayerFilterItem stage(tvrk::host::suites::GetChannelPortsSuite(), &controller, nullptr);
    const int32_t id = stage.AddView(nullptr, -2);
    bool changed = false;
    const ChannelSelection rgb = Rgb();
    if (stage.PullPixels(kView, kView, rgb, 3, 1.0, &rgb, 8, &changed, id) != 0) {
        state.SkipWithError("no view");
        return;
    }
    // With a null rectangle the whole view is marked valid, so the timed call has nothing to
    // render and can be given a null source.
    stage.SetViewRectDirty(false, id, nullptr);
    // One bit per tile: 65,536 / 8 = 8,192 bytes copied.
    MemcpyAnchor anchor(size_t(kTiles) / 8);
    tvrk::bench::SideBySide(
        state,
        [&] {
            bool computed = false;
            benchmark::DoNotOptimize(
                stage.ProcessViewRect(nullptr, kView, &rgb, &computed, nullptr, nullptr, id));
        },
        anchor);
    PerTile(state);
    ChannelPorts::ResetTestControls();
}
BENCHMARK(BM_ProcessViewRectAllValid)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_NeedsUpdate(benchmark::State& state)
{
    BenchHost();
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{kTile, kTile});
    CNewDataController controller;
    CPILayerView view(tvrk::host::suites::GetChannelPortsSuite(), &controller);
    bool changed = false;
    const ChannelSelection rgb = Rgb();
    if (view.Update(kView, kView, rgb, 3, 1.0, rgb, 8, &changed) != 0) {
        state.SkipWithError("no view");
        return;
    }
    // Clears the dirty marks that would otherwise answer NeedsUpdate, so the timed case is the one
    // where no tile needs work.
    view.SetRectDirty(false, nullptr);
    MemcpyAnchor anchor(size_t(kTiles) / 8);
    tvrk::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(view.NeedsUpdate(nullptr)); }, anchor);
    PerTile(state);
    ChannelPorts::ResetTestControls();
}
BENCHMARK(BM_NeedsUpdate)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_SetRectChannelsDirty(benchmark::State& state)
{
    BenchHost();
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{kTile, kTile});
    CNewDataController controller;
    CPILayerViewPlus view(tvrk::host::suites::GetChannelPortsSuite(), &controller);
    bool changed = false;
    const ChannelSelection rgb = Rgb();
    if (view.Update(kView, kView, rgb, 3, 1.0, rgb, 8, &changed) != 0) {
        state.SkipWithError("no view");
        return;
    }
    ChannelSelection green = EmptyChannelSelection();
    // Bit 1 alone selects the second of the three composite planes the view holds, so a mark
    // touches part of a tile's channels.
    green.mask[kChannelListComposite] = 0b010;
    bool dirty = false;
    // The bytes compared here are a whole ChannelSelection per tile, not the single bit of the
    // other two benchmarks.
    MemcpyAnchor anchor(size_t(kTiles) * sizeof(ChannelSelection));
    tvrk::bench::SideBySide(
        state,
        [&] {
            view.SetRectChannelsDirty(dirty, green, nullptr);
            // Flipping the flag makes successive passes clear and set the green marks in turn,
            // starting with a clear. With a constant flag, passes after the first would find the
            // marks already as asked.
            dirty = !dirty;
        },
        anchor);
    PerTile(state);
    ChannelPorts::ResetTestControls();
}
BENCHMARK(BM_SetRectChannelsDirty)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
