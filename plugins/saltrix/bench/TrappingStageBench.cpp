// The trapping stage in a chain over the host's channel ports: a 4000 x 4000 document
// of four channels (5 % ink in each, a first stage paints them), four items of three
// elements (size 2, round, hardness 50 %), in tiles per second. Cold: a new stage,
// whose twelve masks are drawn on the first tile; cached: the same stage recomputing
// every tile with nothing changed, its masks all reused (counter redraws per run). No
// outside library traps; libvips' rank filter (the minimum over the same 5 x 5 window
// of one band of the same size) stands beside it for scale.

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/tests/InPlaceSourceStage.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/host/tiles/bench/BenchHost.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/suites/HostSuites.h"
#include "plugins/saltrix/CPILayerTrapping.h"
#include "plugins/saltrix/CTrapping.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kSide = 4000;
constexpr int32_t kChannels = 4;
constexpr VRect kDocument{0, 0, kSide, kSide};

// One bit per alpha channel, so 0b1111 takes in all four channels of the document.
ChannelSelection Alpha(uint64_t mask)
{
    ChannelSelection s = EmptyChannelSelection();
    s.mask[kChannelListAlpha] = mask;
    return s;
}

// Depends on nothing but position and channel, so the pixels are the same in whatever order tiles
// are painted, and the libvips band can be filled with the same ink as channel 0. The unsigned
// products wrap by design of the type, and the shift in the last line binds before the exclusive
// or.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t k)
{
    uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ k * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    return h ^ h >> 12;
}

// 5 % ink per channel, values 0..199.
uint8_t Ink(int32_t x, int32_t y, int32_t k)
{
    // The remainder decides whether there is ink and the higher bits give its value: a hash of
    // 25604 leaves 4, so the pixel is inked with 25604 >> 8 = 100, while 25605 leaves 5 and gives
    // 255.
    const uint32_t h = Hash(uint32_t(x), uint32_t(y), uint32_t(k));
    return h % 100 < 5 ? static_cast<uint8_t>((h >> 8) % 200) : 255;
}

class InkFilter : public CImageFilter
{
public:
    int16_t FilterTile(const TImageRect*, const TImageRect* d, const VRect*, const VRect* area) override
    {
        // Rows and columns count from the tile's own corner, and the bounds are added only to get
        // the document position: with Bounds.left 128, column 3 is painted with the ink of x =
        // 131. LastChannel is inclusive, so 3 means four channels.
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k <= d->LastChannel; ++k)
                    d->Data[ptrdiff_t(r) * d->RowStep + ptrdiff_t(c) * d->ColumnStep +
                            ptrdiff_t(k) * d->PlaneStep] = Ink(d->Bounds.left + c, d->Bounds.top + r, k);
        return 0;
    }
};

struct Document
{
    Document()
    {
        BenchHost();
        for (int16_t c = 0; c < kChannels; ++c) {
            CTrappingItem* item = set.AddItem(nullptr);
            item->SetChannel(c);
            for (int16_t s = 0; s < kChannels; ++s) {
                if (s == c)
                    continue;
                CTrappingItemElement* e = item->AddElement(nullptr);
                e->SetChannel(s);
                e->SetSize(2);
                e->SetHardness(50);
            }
        }
    }
    const PSChannelPortsSuite3* suite = tvrk::host::suites::GetChannelPortsSuite();
    // Declared before the set, which takes its address, and therefore also destroyed after it.
    CNewDataController controller;
    CTrapping set{&controller, nullptr};
};

// Borrows the document's suite, controller and trapping set, so the document must outlive it.
struct Chain
{
    explicit Chain(Document& d)
        : source(d.suite, &d.controller, &ink), trapping(d.suite, &d.controller, Alpha(0b1111)),
          chain(d.suite, &d.controller, nullptr)
    {
        // The painting stage goes in first, so that the trapping stage after it has ink to work
        // on.
        chain.AddStage(&source);
        chain.AddStage(&trapping);
        id = chain.AddView(nullptr, -2);
        trapping.SetTrappingSet(&d.set);
    }
    // Runs at the end of each cold iteration, so static tile buffers are not carried over into the
    // next chain.
    ~Chain() { CPSLayerProcs::FreeStaticTileBuffers(); }
    int16_t Render()
    {
        const ChannelSelection defaults = Alpha(0b1111);
        bool changed = false, computed = false;
        // Any result but 0 is an error and ends the render before the view is processed; the
        // callers test for the same 0.
        if (const int16_t result =
                chain.PullPixels(kDocument, kDocument, Alpha(0b1111), 3, 1.0, &defaults, 8, &changed, id))
            return result;
        return chain.ProcessViewRect(nullptr, kDocument, &defaults, &computed, nullptr, nullptr, id);
    }
    double Tiles() const
    {
        const CPILayerView* view = trapping.GetViewList()->GetView(id);
        VPoint size{};
        view->GetTileSize(&size);
        // Whole-number division rounded up, so a partial tile at the edge counts as one: tiles of
        // 128 give 4127 / 128 = 32 each way, 1024 in all, the last column being 32 pixels wide.
        const double across = (kSide + size.h - 1) / size.h, down = (kSide + size.v - 1) / size.v;
        return across * down;
    }

    // Declared before the source stage, whose constructor is given its address.
    InkFilter ink;
    tvrk::porttest::InPlaceSourceStage source;
    CPILayerTrapping trapping;
    CPILayerFilterCTNR chain;
    int32_t id = -1;
};

void BM_TrappingStageCold(benchmark::State& state)
{
    Document document;
    double tiles = 0;
    int64_t redraws = 0;
    for (auto _ : state) {
        // Built anew in each iteration, so the measured time includes making and destroying the
        // chain as well as drawing the masks.
        Chain c(document);
        if (c.Render() != 0)
            state.SkipWithError("render failed");
        tiles += c.Tiles();
        redraws += c.trapping.GetRedrawCount();
    }
    state.counters["tiles/s"] = benchmark::Counter(tiles, benchmark::Counter::kIsRate);
    state.counters["redraws"] = double(redraws) / double(state.iterations());
}

void BM_TrappingStageCachedMasks(benchmark::State& state)
{
    Document document;
    Chain c(document);
    // This untimed render draws the masks; the redraw count is read after it, so that the counter
    // shows only redraws made inside the loop.
    if (c.Render() != 0)
        state.SkipWithError("render failed");
    const int64_t first = c.trapping.GetRedrawCount();
    double tiles = 0;
    for (auto _ : state) {
        // Makes the views stale before each render, so that the tiles are computed again and not
        // just found finished.
        c.trapping.InvalidateViews(true, nullptr);
        if (c.Render() != 0)
            state.SkipWithError("render failed");
        tiles += c.Tiles();
    }
    state.counters["tiles/s"] = benchmark::Counter(tiles, benchmark::Counter::kIsRate);
    state.counters["redraws"] = double(c.trapping.GetRedrawCount() - first) / double(state.iterations());
}

void BM_VipsRankMinimum5x5(benchmark::State& state)
{
    static const bool started = [] {
        const bool ok = VIPS_INIT("tvrk_saltrix_stage_bench") == 0;
        // With its operation cache on, libvips could answer the repeated, identical rank call from
        // memory, and the loop would time a lookup.
        vips_cache_set_max(0);
        return ok;
    }();
    (void)started;
    std::vector<uint8_t> band(size_t(kSide) * kSide);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            band[size_t(y) * kSide + size_t(x)] = Ink(x, y, 0);
    // libvips reads this buffer in place without copying it, so the vector must live until the
    // image is released.
    VipsImage* in = vips_image_new_from_memory(band.data(), band.size(), kSide, kSide, 1, VIPS_FORMAT_UCHAR);
    for (auto _ : state) {
        VipsImage* ranked = nullptr;
        VipsImage* memory = vips_image_new_memory();
        // vips_rank only sets up the operation; writing to the memory image makes it compute the
        // pixels. The window of 5 is 2 x 2 + 1 for the elements' size 2, and index 0 picks the
        // minimum.
        if (vips_rank(in, &ranked, 5, 5, 0, nullptr) != 0 || vips_image_write(ranked, memory) != 0)
            state.SkipWithError(vips_error_buffer());
        if (ranked)
            g_object_unref(ranked);
        g_object_unref(memory);
    }
    g_object_unref(in);
    // The same tiles as the stage's grid of 128 pixels would have.
    state.counters["tiles/s"] =
        benchmark::Counter(double((kSide + 127) / 128) * ((kSide + 127) / 128) * double(state.iterations()),
                           benchmark::Counter::kIsRate);
}

// Wall-clock time is used for all three, since the processor time of the calling thread would miss
// work done on other threads, such as libvips' workers.
BENCHMARK(BM_TrappingStageCold)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TrappingStageCachedMasks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VipsRankMinimum5x5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
