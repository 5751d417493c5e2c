// The composition operators through the strip runner, the RGB histogram and
// the octree quantiser, each beside libvips doing the same work on the same
// pixels in this binary: vips_composite2 (multiply and over, alpha as the
// mask), vips_hist_find, and vips_hist_find_ndim (a 3-D colour histogram, the
// nearest libvips has to sorting colours into a tree).

#include "framework/filters/CHistogramHSLBIF.h"
#include "framework/filters/CMultiplyIC.h"
#include "framework/filters/CNormalIC.h"
#include "framework/filters/CQuantizer.h"
#include "framework/filters/StripRunners.h"

#include "framework/filters/tests/TestImages.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// The function-local static runs its initialiser on the first call only, so each libvips benchmark
// can call this at its top without starting the library twice.
void StartVips()
{
    static const bool started = [] {
        const bool ok = VIPS_INIT("tvrk_filters_bench") == 0;
        // Every iteration must compute: no answers from the operation cache.
        vips_cache_set_max(0);
        return ok;
    }();
    (void)started;
}

// Materialises a lazy vips image, so that the whole pipeline runs.
bool Compute(VipsImage* out)
{
    // Writing into a memory image pulls each pixel through the pipeline. Only the temporary is
    // released here; the caller keeps its reference to out and must drop it.
    VipsImage* memory = vips_image_new_memory();
    const bool ok = vips_image_write(out, memory) == 0;
    g_object_unref(memory);
    return ok;
}

// The pixels as an sRGB image (a fourth band is its alpha), without copying them.
VipsImage* Wrap(TestImage& image, int width, int height, int bands)
{
    // libvips keeps the bare pointer, so the TestImage must outlive the returned image and its
    // pixel buffer must not be reallocated meanwhile. The bytes are read as rows of interleaved
    // bands.
    VipsImage* raw = vips_image_new_from_memory(image.pixels.data(), image.pixels.size(), width, height,
                                                bands, VIPS_FORMAT_UCHAR);
    VipsImage* rgb = nullptr;
    vips_copy(raw, &rgb, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    // The copy holds its own reference to raw, so dropping ours leaves the result valid. The
    // caller owns that result and unrefs it after its loop.
    g_object_unref(raw);
    return rgb;
}

// One image of this size with four 8-bit planes is 4096 * 4096 * 4 = 67,108,864 bytes.
constexpr int32_t kSide = 4096;
constexpr int32_t kPlanes = 4;

// Two 4096 x 4096, 4-plane sources with masks, shared by the composition runs.
struct Sources
{
    TestImage a{kSide, kSide, kPlanes}, b{kSide, kSide, kPlanes};
    Sources()
    {
        a.Fill(1);
        b.Fill(2);
        std::vector<uint8_t> m(size_t(kSide) * kSide);
        // The ramp climbs 7 levels in 8 pixels and wraps in the cast: i = 292 gives 255 and i =
        // 293 gives 256, stored as 0. A row advances it by 3584, a multiple of 256, so each row
        // carries the same mask.
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = static_cast<uint8_t>(i * 7 >> 3);
        a.AddMask(m, kSide);
        b.AddMask(m, kSide);
    }
};

// Built on the first call and kept until the process ends. Callers fetch it before their timed
// loop, so filling the images is not measured.
Sources& Shared()
{
    static Sources sources;
    return sources;
}

// Times one composition operator. Destination and operator are made once, outside the loop, so an
// iteration covers only the strip run over the full area.
template <class Op> void ComposeMasked(benchmark::State& state)
{
    // Argument 0 means one worker and 1 means half the reported hardware threads, so 16 threads
    // give 8 workers. VipsComposite uses the same rule, which keeps the pairs comparable.
    const int32_t workers = state.range(0) == 0 ? 1 : int32_t(std::thread::hardware_concurrency() / 2);
    SetStripWorkerCountForTesting(workers);
    Sources& s = Shared();
    TestImage d(kSide, kSide, kPlanes);
    Op op(0);
    const VRect area{0, 0, kSide, kSide};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            RunCompositionInStrips(op, &s.a.rect, &s.b.rect, &d.rect, &area, &area, &area));
    // The worker count was set through a free function and outlives this run, so it is put back to
    // 0 for the benchmarks that follow.
    SetStripWorkerCountForTesting(0);
    state.SetBytesProcessed(state.iterations() * int64_t(d.pixels.size()));
}
void MultiplyMasked(benchmark::State& state)
{
    ComposeMasked<CMultiplyIC>(state);
}
void NormalMasked(benchmark::State& state)
{
    ComposeMasked<CNormalIC>(state);
}
// Real time is reported because the bands may run on other threads, whose work the CPU time of the
// calling thread would leave out.
BENCHMARK(MultiplyMasked)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("all_workers")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(NormalMasked)->Arg(0)->Arg(1)->ArgName("all_workers")->Unit(benchmark::kMillisecond)->UseRealTime();

// libvips on the same bytes: four bands, the fourth taken as alpha.
void VipsComposite(benchmark::State& state, VipsBlendMode mode)
{
    StartVips();
    vips_concurrency_set(state.range(0) == 0 ? 1 : int(std::thread::hardware_concurrency() / 2));
    Sources& s = Shared();
    // The wrappers are made once, outside the loop, and share the bytes of Shared(). In the call
    // below a is the base and b is laid over it.
    VipsImage* a = Wrap(s.a, kSide, kSide, kPlanes);
    VipsImage* b = Wrap(s.b, kSide, kSide, kPlanes);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        // vips_composite2 only sets up the pipeline; the pixels are blended inside Compute, so
        // without that call the loop would time almost nothing.
        if (vips_composite2(a, b, &out, mode, nullptr) != 0 || !Compute(out))
            state.SkipWithError(vips_error_buffer());
        // out stays null when the operation itself fails but is set when only Compute fails, hence
        // the test before the release.
        if (out)
            g_object_unref(out);
    }
    g_object_unref(a);
    g_object_unref(b);
    state.SetBytesProcessed(state.iterations() * int64_t(s.a.pixels.size()));
}
void VipsMultiply(benchmark::State& state)
{
    VipsComposite(state, VIPS_BLEND_MODE_MULTIPLY);
}
void VipsOver(benchmark::State& state)
{
    VipsComposite(state, VIPS_BLEND_MODE_OVER);
}
BENCHMARK(VipsMultiply)->Arg(0)->Arg(1)->ArgName("all_workers")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(VipsOver)->Arg(0)->Arg(1)->ArgName("all_workers")->Unit(benchmark::kMillisecond)->UseRealTime();

// Gives 2048 * 2048 = 4,194,304 pixels per iteration, the item count that the histogram and
// quantiser runs report.
constexpr int32_t kHistogramSide = 2048;

// A smooth image with many colours: plane 0 rises with x and plane 1 with y, so x = 1024 gives
// 1024 * 255 / 2048 = 127. It is built once and then shared.
TestImage& Photo()
{
    static TestImage image = [] {
        TestImage t(kHistogramSide, kHistogramSide, 3);
        for (int32_t y = 0; y < kHistogramSide; ++y)
            for (int32_t x = 0; x < kHistogramSide; ++x) {
                t.At(y, x, 0) = static_cast<uint8_t>(x * 255 / kHistogramSide);
                t.At(y, x, 1) = static_cast<uint8_t>(y * 255 / kHistogramSide);
                // The last term adds 0 to 3 and changes with each step in x, so neighbours in a
                // row seldom have equal colours and long runs do not form.
                t.At(y, x, 2) =
                    static_cast<uint8_t>((x + y) * 127 / kHistogramSide + ((x * 31 + y * 17) & 3));
            }
        return t;
    }();
    return image;
}

// Calls the filter directly, not through the strip runner, and without a destination. The same
// filter object serves all the iterations.
void HistogramHSLB(benchmark::State& state)
{
    TestImage& image = Photo();
    CHistogramHSLBIF filter;
    const VRect area{0, 0, kHistogramSide, kHistogramSide};
    for (auto _ : state)
        benchmark::DoNotOptimize(filter.FilterTile(&image.rect, nullptr, &area, nullptr));
    state.SetItemsProcessed(state.iterations() * int64_t(kHistogramSide) * kHistogramSide);
}
BENCHMARK(HistogramHSLB)->Unit(benchmark::kMillisecond)->UseRealTime();

void VipsHistFind(benchmark::State& state)
{
    StartVips();
    // One thread, to match HistogramHSLB, which runs its filter on the calling thread.
    vips_concurrency_set(1);
    TestImage& image = Photo();
    VipsImage* in = Wrap(image, kHistogramSide, kHistogramSide, 3);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        // The histogram is finished when this call returns, so unlike the composite it needs no
        // Compute.
        if (vips_hist_find(in, &out, nullptr) != 0)
            state.SkipWithError(vips_error_buffer());
        if (out)
            g_object_unref(out);
    }
    g_object_unref(in);
    state.SetItemsProcessed(state.iterations() * int64_t(kHistogramSide) * kHistogramSide);
}
BENCHMARK(VipsHistFind)->Unit(benchmark::kMillisecond)->UseRealTime();

// The opposite case to Photo: flat patches 96 wide and 64 high in twelve colours, which give long
// runs of one colour along a row.
TestImage& Artwork()
{
    static TestImage image = [] {
        TestImage t(kHistogramSide, kHistogramSide, 3);
        for (int32_t y = 0; y < kHistogramSide; ++y)
            for (int32_t x = 0; x < kHistogramSide; ++x) {
                // For x = 100, y = 70 this is (1 + 1 * 7) % 12 = 8, which gives the colour 168,
                // 103, 64.
                const int32_t patch = (x / 96 + y / 64 * 7) % 12;
                t.At(y, x, 0) = static_cast<uint8_t>(patch * 21);
                t.At(y, x, 1) = static_cast<uint8_t>(255 - patch * 19);
                t.At(y, x, 2) = static_cast<uint8_t>(patch * 40 % 256);
            }
        return t;
    }();
    return image;
}

void QuantizerFeed(benchmark::State& state)
{
    TestImage& image = state.range(0) == 0 ? Photo() : Artwork();
    const VRect area{0, 0, kHistogramSide, kHistogramSide};
    for (auto _ : state) {
        // A new quantiser per iteration keeps colours of the last pass out of this one; its
        // construction and destruction are therefore part of the time.
        CQuantizer q(256, 8);
        benchmark::DoNotOptimize(q.FeedImage(image.rect, area));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kHistogramSide) * kHistogramSide);
}
BENCHMARK(QuantizerFeed)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("flat_artwork")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The quantiser fed tile by tile as a stage computes its tiles at once: each 256 x 256
// tile's colours gathered on the band threads, then added in walk order.
void QuantizerTilesAtOnce(benchmark::State& state)
{
    TestImage& image = state.range(1) == 0 ? Photo() : Artwork();
    SetStripWorkerCountForTesting(static_cast<int32_t>(state.range(0)));
    constexpr int32_t kTile = 256, kAcross = kHistogramSide / kTile;
    // One slot per tile, 8 * 8 = 64. A worker writes only the slot of its own index, so the
    // gathering needs no lock.
    std::vector<CQuantizer::Runs> runs(size_t(kAcross) * kAcross);
    for (auto _ : state) {
        CQuantizer q(256, 8);
        RunEachOnWorkers(static_cast<int32_t>(runs.size()), [&](int32_t i) -> int16_t {
            // Index 10 is tile row 1, tile column 2, which gives {256, 512, 512, 768}.
            const VRect tile{i / kAcross * kTile, i % kAcross * kTile, (i / kAcross + 1) * kTile,
                             (i % kAcross + 1) * kTile};
            CQuantizer::GatherRuns(image.rect, tile, runs[size_t(i)]);
            return 0;
        });
        // Runs on the calling thread once the tiles are gathered. Adding in index order keeps the
        // input sequence independent of which worker finished first.
        for (const CQuantizer::Runs& tileRuns : runs)
            benchmark::DoNotOptimize(q.AddRuns(tileRuns));
    }
    SetStripWorkerCountForTesting(0);
    state.SetItemsProcessed(state.iterations() * int64_t(kHistogramSide) * kHistogramSide);
}
// The product makes four runs: 1 and 8 workers, each with the photo and with the flat artwork.
BENCHMARK(QuantizerTilesAtOnce)
    ->ArgsProduct({{1, 8}, {0, 1}})
    ->ArgNames({"workers", "flat_artwork"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void VipsHistFindNdim(benchmark::State& state)
{
    StartVips();
    vips_concurrency_set(1);
    TestImage& image = state.range(0) == 0 ? Photo() : Artwork();
    VipsImage* in = Wrap(image, kHistogramSide, kHistogramSide, 3);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        // Sixteen bins per band make 16 * 16 * 16 = 4096 cells, each covering 16 levels of an
        // 8-bit band.
        if (vips_hist_find_ndim(in, &out, "bins", 16, nullptr) != 0)
            state.SkipWithError(vips_error_buffer());
        if (out)
            g_object_unref(out);
    }
    g_object_unref(in);
    state.SetItemsProcessed(state.iterations() * int64_t(kHistogramSide) * kHistogramSide);
}
BENCHMARK(VipsHistFindNdim)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("flat_artwork")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
