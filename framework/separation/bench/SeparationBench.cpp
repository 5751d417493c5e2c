// The channel, black, HSB, HSL, white and Lab kernels over a 2048 x 2048
// analysis image with a mask, both source kinds, through the strip runner with
// 1 and all workers, each beside libvips doing comparable per-pixel work on the
// same bytes (picking the planes the kernel reads and mapping them through a
// table) with as many threads. The median with radius 1, 2 and 5 over one plane
// of a 1024 x 1024 image, one call and in bands, beside libvips' median of the
// same plane. A separation item with 8 filters written and read back beside a
// memcpy of its record. The CMY kernel beside libvips over planes 0-2; the
// indexed-colour kernel (one call per tile by design) with a 256-colour palette
// on the noisy image and on flat artwork, beside the same libvips table run on
// one thread. A 31-item separation's undo snapshot beside a memcpy of its
// record, and its ".spt" file loaded beside a plain read of the file. One and
// 8 HSL or HSB items over the planar analysis image the host hands in (planes
// made from the pixels' own colours), beside memcpy of the output planes and
// beside libvips turning the same pixels into Lab and one table per item; each way
// of running the hue rows this processor has beside memcpy of the output plane.

#include "framework/colorfilters/CColorIndexed.h"
#include "framework/filters/StripRunners.h"
#include "framework/filters/tests/TestImages.h"
#include "framework/separation/CMedianIF.h"
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterLAB.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationHSLIF.h"
#include "framework/separation/CSeparationIF.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SepHueModel.h"
#include "framework/separation/bench/VipsLabTables.h"
#include "libs/color/HueArithmetic.h"
#include "libs/geometric/WholeFile.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/bench/SideBySide.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 2048;
constexpr int64_t kPixels = int64_t{kSide} * kSide;
constexpr int32_t kPlanes = 11;

void StartVips()
{
    static const bool started = [] {
        const bool ok = VIPS_INIT("tvrk_separation_bench") == 0;
        vips_cache_set_max(0); // every iteration computes
        return ok;
    }();
    (void)started;
}

// One noisy analysis image with a mask for every run.
TestImage& Analysis()
{
    static TestImage image = [] {
        TestImage made(kSide, kSide, kPlanes);
        made.Fill(17);
        std::vector<uint8_t> mask(static_cast<size_t>(kPixels));
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = static_cast<uint8_t>((i * 2246822519u) >> 24);
        made.AddMask(mask, kSide);
        return made;
    }();
    image.rect.Mask = &image.mask;
    return image;
}

// libvips: the given planes of the analysis image through a table into memory.
class VipsAnchor
{
public:
    VipsAnchor(int32_t firstPlane, int32_t planeCount)
    {
        StartVips();
        TestImage& source = Analysis();
        m_image = vips_image_new_from_memory(source.pixels.data(), source.pixels.size(), kSide, kSide,
                                             kPlanes, VIPS_FORMAT_UCHAR);
        uint8_t table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<uint8_t>(255 - i);
        m_lut = vips_image_new_from_memory_copy(table, sizeof table, 256, 1, 1, VIPS_FORMAT_UCHAR);
        m_first = firstPlane;
        m_count = planeCount;
    }
    ~VipsAnchor()
    {
        g_object_unref(m_lut);
        g_object_unref(m_image);
    }
    VipsAnchor(const VipsAnchor&) = delete;
    VipsAnchor& operator=(const VipsAnchor&) = delete;

    bool Run() const
    {
        VipsImage* band = nullptr;
        VipsImage* mapped = nullptr;
        VipsImage* memory = vips_image_new_memory();
        const bool ok = vips_extract_band(m_image, &band, m_first, "n", m_count, nullptr) == 0 &&
                        vips_maplut(band, &mapped, m_lut, nullptr) == 0 &&
                        vips_image_write(mapped, memory) == 0;
        if (mapped)
            g_object_unref(mapped);
        if (band)
            g_object_unref(band);
        g_object_unref(memory);
        return ok;
    }

private:
    VipsImage* m_image = nullptr;
    VipsImage* m_lut = nullptr;
    int32_t m_first = 0;
    int32_t m_count = 1;
};

// The strip runners and libvips with one worker, or all (0) of them.
void UseWorkers(int32_t workers)
{
    SetStripWorkerCountForTesting(workers);
    vips_concurrency_set(workers == 1 ? 1 : std::min(StripWorkerCount(), kMaxStripWorkers));
}

// Pixels a run covers, as items and as a rate.
void CountPixels(benchmark::State& state, int64_t pixels)
{
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(state.iterations() * pixels) / 1e6,
                                                    benchmark::Counter::kIsRate);
}

// Both source kinds, with 1 worker and with all.
void KernelArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kind", "workers"})
        ->ArgsProduct({{0, 1}, {1, 0}})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
}

// A filter's kernel over the whole source through the strip runner, beside the
// libvips anchor.
void RunKernelOn(benchmark::State& state, CSeparationFilter& filter, const VipsAnchor& anchor,
                 TestImage& source, int32_t kind, int32_t workers)
{
    filter.PrepareFilter(&kind);
    TestImage destination(kSide, kSide, 1);
    std::memset(destination.pixels.data(), 200, destination.pixels.size());
    const VRect area{0, 0, kSide, kSide};
    UseWorkers(workers);
    bool failed = false;
    tvrk::bench::SideBySide(
        state,
        [&] {
            failed |= RunFilterInStrips(*filter.GetImageFilter(), &source.rect, &destination.rect, &area,
                                        &area) != 0;
            benchmark::DoNotOptimize(destination.pixels.data());
        },
        [&] { failed |= !anchor.Run(); });
    SetStripWorkerCountForTesting(0);
    if (failed)
        state.SkipWithError("a run failed");
    CountPixels(state, kPixels);
}

// Arg 0: source kind; arg 1: 1 worker or all (0).
void RunKernel(benchmark::State& state, CSeparationFilter& filter, const VipsAnchor& anchor)
{
    RunKernelOn(state, filter, anchor, Analysis(), static_cast<int32_t>(state.range(0)),
                static_cast<int32_t>(state.range(1)));
}

void ChannelKernel(benchmark::State& state)
{
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    item.SetContrast(30);
    auto* filter = static_cast<CSepFilterChannel*>(item.AddNewFilter(CSepFilterChannel::kType));
    filter->SetChannel(3);
    filter->SetMode(1);
    static const VipsAnchor anchor(10, 1);
    RunKernel(state, *filter, anchor);
}
BENCHMARK(ChannelKernel)->Apply(KernelArgs);

void BlackKernel(benchmark::State& state)
{
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    item.SetContrast(30);
    auto* filter = static_cast<CSepFilterK*>(item.AddNewFilter(CSepFilterK::kType));
    filter->SetMode(0);
    static const VipsAnchor anchor(7, 3);
    RunKernel(state, *filter, anchor);
}
BENCHMARK(BlackKernel)->Apply(KernelArgs);

// A filter of the tag on a coloured item, in mode 0.
template <int32_t First, int32_t Count> void ColourKernel(benchmark::State& state, uint32_t tag)
{
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    const uint8_t orange[4] = {230, 120, 30, 0};
    item.SetColor(orange, 0);
    item.SetContrast(30);
    CSeparationFilter* filter = item.AddNewFilter(tag);
    static const VipsAnchor anchor(First, Count);
    RunKernel(state, *filter, anchor);
}

void HSBKernel(benchmark::State& state)
{
    ColourKernel<6, 4>(state, CSepFilterHSB::kType);
}
void HSLKernel(benchmark::State& state)
{
    ColourKernel<6, 4>(state, CSepFilterHSL::kType);
}
void WhiteKernel(benchmark::State& state)
{
    ColourKernel<9, 1>(state, CSepFilterW::kType);
}
void LabKernel(benchmark::State& state)
{
    ColourKernel<3, 3>(state, CSepFilterLAB::kType);
}
BENCHMARK(HSBKernel)->Apply(KernelArgs);
BENCHMARK(HSLKernel)->Apply(KernelArgs);
BENCHMARK(WhiteKernel)->Apply(KernelArgs);
BENCHMARK(LabKernel)->Apply(KernelArgs);

// The analysis image as the host lays it out (one plane after the other), its
// planes 6-9 made from each pixel's own R, G, B as the analysis stage does, so the
// hue kernels meet the grey pixels and table spread of an image: broad colour patches
// with noise, or a design (the bundled fabric's four flat areas and gradient in each
// 512 x 512).
struct PlanarAnalysis
{
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> rgb; // the same pixels interleaved, for libvips
    TImageRect rect{};

    explicit PlanarAnalysis(bool design = false)
        : pixels(static_cast<size_t>(kPixels) * kAnalysisPlaneCount), rgb(static_cast<size_t>(kPixels) * 3)
    {
        rect.Kind = 3;
        rect.Bounds = VRect{0, 0, kSide, kSide};
        rect.FirstChannel = 0;
        rect.LastChannel = kAnalysisPlaneCount - 1;
        rect.ColumnStep = 1;
        rect.RowStep = kSide;
        rect.PlaneStep = kPixels;
        for (int i = 0; i < kImageRectChannels; ++i)
            rect.ChannelTable[i] = static_cast<int16_t>(i);
        rect.Data = pixels.data();
        rect.Depth = 8;
        for (int64_t i = 0; i < kPixels; ++i) {
            // Broad colour patches with noise, and a grey band.
            const int64_t x = i % kSide, y = i / kSide;
            const auto noise = static_cast<uint8_t>((uint64_t(i) * 2654435761u) >> 27);
            auto r = static_cast<uint8_t>((x * 255 / kSide + noise) & 0xFF);
            auto g = static_cast<uint8_t>((y * 255 / kSide + 2 * noise) & 0xFF);
            auto b = static_cast<uint8_t>(((x + y) * 127 / kSide + 3 * noise) & 0xFF);
            if (y % 256 < 32)
                g = b = r;
            if (design) {
                constexpr uint8_t areas[4][3] = {{205, 38, 42}, {36, 150, 70}, {40, 66, 190}, {235, 205, 60}};
                constexpr uint8_t from[3] = {240, 225, 200}, to[3] = {70, 45, 30};
                const int64_t dy = y % 512, dx = x % 512;
                uint8_t c[3];
                for (int k = 0; k < 3; ++k)
                    c[k] = dy < 384 ? areas[(dy < 192 ? 0 : 2) + (dx < 256 ? 0 : 1)][k]
                                    : static_cast<uint8_t>((from[k] * (511 - dx) + to[k] * dx + 255) / 511);
                r = c[0];
                g = c[1];
                b = c[2];
            }
            uint8_t h = 0, s = 0, v = 0, hh = 0, hs = 0, hl = 0;
            RGBToHSB(r, g, b, h, s, v);
            RGBToHSL8(r, g, b, hh, hs, hl);
            const uint8_t planes[] = {
                r, g,  b, 0, 0,
                0, hh, s, v, static_cast<uint8_t>((std::max({r, g, b}) + std::min({r, g, b})) >> 1)};
            for (int32_t k = 0; k < 10; ++k)
                pixels[static_cast<size_t>(k * kPixels + i)] = planes[k];
            rgb[static_cast<size_t>(3 * i)] = r;
            rgb[static_cast<size_t>(3 * i + 1)] = g;
            rgb[static_cast<size_t>(3 * i + 2)] = b;
        }
    }
    static constexpr int32_t kAnalysisPlaneCount = 10;
};

// Arg 0: items (1 or 8), each with one filter of the tag in mode 0 on its own
// colour, each writing its own plane; arg 1: source kind. One worker, as libvips.
void HueItems(benchmark::State& state, uint32_t tag)
{
    StartVips();
    static const PlanarAnalysis source;
    const auto items = static_cast<int32_t>(state.range(0));
    int32_t kind = static_cast<int32_t>(state.range(1));
    CNewDataController controller;
    std::vector<std::unique_ptr<CSeparationItem>> made;
    std::vector<CSeparationFilter*> filters;
    for (int32_t i = 0; i < items; ++i) {
        made.push_back(std::make_unique<CSeparationItem>(&controller, nullptr));
        const uint8_t colour[4] = {static_cast<uint8_t>(230 - 25 * i), static_cast<uint8_t>(40 + 27 * i),
                                   static_cast<uint8_t>(30 + 13 * i), 0};
        made.back()->SetColor(colour, 0);
        made.back()->SetContrast(30);
        filters.push_back(made.back()->AddNewFilter(tag));
        filters.back()->PrepareFilter(&kind);
    }
    std::vector<TestImage> planes;
    for (int32_t i = 0; i < items; ++i) {
        planes.emplace_back(kSide, kSide, 1);
        std::memset(planes.back().pixels.data(), 255, planes.back().pixels.size());
    }
    const std::vector<uint8_t> from(static_cast<size_t>(kPixels), 0x5A);
    const VRect area{0, 0, kSide, kSide};
    UseWorkers(1);
    using Clock = std::chrono::steady_clock;
    double ours = 0, anchor = 0, vips = 0;
    bool failed = false;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int32_t i = 0; i < items; ++i)
            failed |= RunFilterInStrips(*filters[size_t(i)]->GetImageFilter(), &source.rect,
                                        &planes[size_t(i)].rect, &area, &area) != 0;
        benchmark::DoNotOptimize(planes.back().pixels.data());
        const auto middle = Clock::now();
        for (int32_t i = 0; i < items; ++i)
            std::memcpy(planes[size_t(i)].pixels.data(), from.data(), from.size());
        benchmark::DoNotOptimize(planes.back().pixels.data());
        const auto copied = Clock::now();
        failed |= !VipsLabTables(source.rgb.data(), source.rgb.size(), kSide, items);
        const auto end = Clock::now();
        const double own = std::chrono::duration<double>(middle - start).count();
        ours += own;
        anchor += std::chrono::duration<double>(copied - middle).count();
        vips += std::chrono::duration<double>(end - copied).count();
        state.SetIterationTime(own);
    }
    SetStripWorkerCountForTesting(0);
    if (failed)
        state.SkipWithError("a run failed");
    state.counters["x_anchor"] = anchor > 0 ? ours / anchor : 0;
    state.counters["x_vips"] = vips > 0 ? ours / vips : 0;
    CountPixels(state, kPixels * items);
}
void HSLItems(benchmark::State& state)
{
    HueItems(state, CSepFilterHSL::kType);
}
void HSBItems(benchmark::State& state)
{
    HueItems(state, CSepFilterHSB::kType);
}
void ItemArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"items", "kind"})
        ->ArgsProduct({{1, 8}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
}
BENCHMARK(HSLItems)->Apply(ItemArgs);
BENCHMARK(HSBItems)->Apply(ItemArgs);

// Arg 0: a way to run the hue rows (0 plain C++, 1 SSE4.1, 2 AVX2); arg 1: the
// planar analysis image of patches with noise (0) or of a design (1); in one call on
// one thread, an HSL filter's full evaluation in mode 0, beside memcpy of the output
// plane.
void HueRowWays(benchmark::State& state)
{
    static const PlanarAnalysis patches, design(true);
    const PlanarAnalysis& source = state.range(1) == 0 ? patches : design;
    const std::vector<SepHueRowPath> paths = SepHueRowPaths();
    const auto way = static_cast<size_t>(state.range(0));
    if (way >= paths.size()) {
        state.SkipWithError("this processor has no such way");
        return;
    }
    state.SetLabel(paths[way].Name());
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    const uint8_t orange[4] = {230, 120, 30, 0};
    item.SetColor(orange, 0);
    item.SetContrast(30);
    auto* filter = static_cast<CSepFilterHSL*>(item.AddNewFilter(CSepFilterHSL::kType));
    const int32_t kind = 0;
    filter->PrepareFilter(&kind);
    const SepHueTables tables(filter->GetKernel()->GetParams(), true);
    TestImage destination(kSide, kSide, 1);
    std::memset(destination.pixels.data(), 255, destination.pixels.size());
    const std::vector<uint8_t> from(destination.pixels.size(), 0x5A);
    const VRect area{0, 0, kSide, kSide};
    tvrk::bench::SideBySide(
        state,
        [&] {
            FilterHueTile(tables, &source.rect, &destination.rect, &area, &area, paths[way].run);
            benchmark::DoNotOptimize(destination.pixels.data());
        },
        [&] {
            std::memcpy(destination.pixels.data(), from.data(), from.size());
            benchmark::DoNotOptimize(destination.pixels.data());
        });
    CountPixels(state, kPixels);
}
BENCHMARK(HueRowWays)
    ->ArgNames({"way", "image"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Arg 0: radius; arg 1: 1 worker or all (0).
void MedianKernel(benchmark::State& state)
{
    StartVips();
    constexpr int32_t kMedianSide = 1024;
    const auto r = static_cast<int32_t>(state.range(0));
    const int32_t workers = static_cast<int32_t>(state.range(1));
    static TestImage source = [] {
        TestImage made(kMedianSide, kMedianSide, 1);
        made.Fill(23);
        return made;
    }();
    const int32_t side = kMedianSide - 2 * r;
    TestImage destination(side, side, 1);
    CMedianIF kernel;
    SepMedianParams p{};
    p.amount = 255;
    p.plane = 0;
    p.radius = r;
    kernel.SetParameters(&p);
    const VRect area{0, 0, side, side};
    const VRect sourceArea{0, 0, kMedianSide, kMedianSide};
    VipsImage* image = vips_image_new_from_memory(source.pixels.data(), source.pixels.size(), kMedianSide,
                                                  kMedianSide, 1, VIPS_FORMAT_UCHAR);
    UseWorkers(workers);
    bool failed = false;
    tvrk::bench::SideBySide(
        state,
        [&] {
            failed |= RunMedianInStrips(kernel, &source.rect, &destination.rect, &sourceArea, &area) != 0;
            benchmark::DoNotOptimize(destination.pixels.data());
        },
        [&] {
            VipsImage* out = nullptr;
            VipsImage* memory = vips_image_new_memory();
            failed |= vips_median(image, &out, 2 * r + 1, nullptr) != 0 || vips_image_write(out, memory) != 0;
            if (out)
                g_object_unref(out);
            g_object_unref(memory);
        });
    SetStripWorkerCountForTesting(0);
    g_object_unref(image);
    if (failed)
        state.SkipWithError("a run failed");
    CountPixels(state, int64_t{side} * side);
}
BENCHMARK(MedianKernel)
    ->ArgNames({"radius", "workers"})
    ->ArgsProduct({{1, 2, 5}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// An item with 8 filters written and read back, beside a memcpy of its bytes.
void ItemRecord(benchmark::State& state)
{
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    const uint32_t tags[] = {CSepFilterChannel::kType, CSepFilterK::kType,   CSepFilterHSB::kType,
                             CSepFilterHSL::kType,     CSepFilterLAB::kType, CSepFilterW::kType};
    for (int i = 0; i < 8; ++i)
        item.AddNewFilter(tags[i % 6])->SetMode(i);
    std::vector<uint8_t> bytes(static_cast<size_t>(item.GetFlattenedSize()));
    std::vector<uint8_t> copy(bytes.size());
    CSeparationItem back(&controller, nullptr);
    bool failed = false;
    tvrk::bench::SideBySide(
        state,
        [&] {
            int32_t written = 0;
            int32_t read = 0;
            failed |= item.Flatten(bytes.data(), &written) != 0;
            failed |= back.Unflatten(bytes.data(), written, &read) != 0 || back.GetCount() != 8;
        },
        [&] {
            std::memcpy(copy.data(), bytes.data(), bytes.size());
            benchmark::DoNotOptimize(copy.data());
        });
    if (failed)
        state.SkipWithError("a round trip failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ItemRecord)->Unit(benchmark::kMicrosecond)->UseManualTime();

void CMYKernel(benchmark::State& state)
{
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    item.SetContrast(30);
    auto* filter = static_cast<CSepFilterCMY*>(item.AddNewFilter(CSepFilterCMY::kType));
    filter->SetCyan(80);
    filter->SetMagenta(-40);
    filter->SetYellow(25);
    static const VipsAnchor anchor(0, 3);
    RunKernel(state, *filter, anchor);
}
BENCHMARK(CMYKernel)->Apply(KernelArgs);

// Arg 0: 0 the noisy image, 1 flat artwork (runs of 64 equal pixels, 16 colours).
void IndexedKernel(benchmark::State& state)
{
    static TestImage flat = [] {
        TestImage made(kSide, kSide, kPlanes);
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                for (int32_t p = 0; p < 3; ++p)
                    made.At(x, y, p) = static_cast<uint8_t>(((x / 64 + y / 64) % 16) * 16 + p * 40);
        return made;
    }();
    TestImage& source = state.range(0) == 0 ? Analysis() : flat;
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    CColorIndexed palette(&controller);
    for (int32_t i = 0; i < 256; ++i) {
        const uint8_t c[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7),
                              static_cast<uint8_t>(i * 13), 0};
        palette.NewItem(nullptr)->SetColorBytes(c);
    }
    auto* filter = static_cast<CSepFilterColorIndexed*>(item.AddNewFilter(CSepFilterColorIndexed::kType));
    filter->SetPalette(&palette);
    for (int32_t i = 0; i < 256; i += 3)
        filter->GetSelectedColors()->NewItem(palette.GetItemAt(i))->SetIndex(i);
    static const VipsAnchor anchor(0, 3);
    RunKernelOn(state, *filter, anchor, source, 0, 1);
}
BENCHMARK(IndexedKernel)->ArgName("flat")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseManualTime();

// 31 items of three filters each.
void FurnishSeparation(CSeparation& separation)
{
    const uint32_t tags[] = {CSepFilterHSL::kType, CSepFilterK::kType, CSepFilterCMY::kType};
    for (int32_t i = 0; i < CSeparation::kMaxItems; ++i) {
        CSeparationItem* item = separation.AddItem(nullptr);
        const uint8_t c[4] = {static_cast<uint8_t>(i * 8), static_cast<uint8_t>(255 - i * 8), 90, 0};
        item->SetColor(c, 0);
        for (const uint32_t tag : tags)
            item->AddNewFilter(tag);
    }
}

void SaveUndoState(benchmark::State& state)
{
    CNewDataController controller;
    CSeparation separation(&controller);
    FurnishSeparation(separation);
    std::vector<uint8_t> bytes(static_cast<size_t>(separation.GetStreamSize()));
    std::vector<uint8_t> copy(bytes.size());
    separation.WriteToStream(bytes.data(), nullptr);
    bool failed = false;
    tvrk::bench::SideBySide(
        state, [&] { failed |= separation.SaveUndoState(true) != 0; },
        [&] {
            std::memcpy(copy.data(), bytes.data(), bytes.size());
            benchmark::DoNotOptimize(copy.data());
        });
    if (failed)
        state.SkipWithError("a snapshot failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SaveUndoState)->Unit(benchmark::kMicrosecond)->UseManualTime();

void LoadFromFile(benchmark::State& state)
{
    CNewDataController controller;
    CSeparation separation(&controller);
    FurnishSeparation(separation);
    const std::string path = "tvrk_separation_bench.spt";
    bool failed = separation.SaveToFile(path.c_str()) != 0;
    std::vector<uint8_t> raw(static_cast<size_t>(separation.GetStreamSize()));
    CSeparation loaded(&controller);
    tvrk::bench::SideBySide(
        state,
        [&] {
            failed |=
                loaded.LoadFromFile(path.c_str(), {}, -1) != 0 || loaded.GetCount() != CSeparation::kMaxItems;
        },
        [&] {
            failed |= ReadFileAtPath(raw.data(), static_cast<int32_t>(raw.size()), path.c_str()) != 0;
            benchmark::DoNotOptimize(raw.data());
        });
    std::remove(path.c_str());
    if (failed)
        state.SkipWithError("a load failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LoadFromFile)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace
