// The document's palette as the main dialog's indexed-colour pass makes it: the octree
// quantiser (256 colours, 8 levels) fed the 256 x 256 tiles of an RGB image of side
// state.range(0), a row of tiles gathered on the band workers at a time and added in walk
// order, on state.range(2) workers. Three sources: the fabric's design tiled, a
// photograph-like image and noise (platform/base/bench/InputKinds.h). Beside it, on the
// same pixels in the same run, ImageMagick's Magick++ quantizing them to 256 colours
// without dither on as many threads. peak_MiB and anchor_peak_MiB: the most memory each
// side added; digest: a checksum of the palette (entries and pixel counts in order), the
// same from one version to the next.
#include "framework/filters/CQuantizer.h"
#include "framework/filters/StripRunners.h"
#include "framework/filters/tests/TestImages.h"
#include "platform/base/bench/InputKinds.h"
#include "platform/base/bench/PeakMemory.h"
#include "platform/base/bench/SideBySide.h"
#include "plugins/kalidor/tests/FabricExample.h"

#include <benchmark/benchmark.h>
#ifdef TVRK_BENCH_MAGICK
#include <Magick++.h>
#endif

#include <algorithm>
#include <vector>

namespace {

TestImage Source(tvrk::bench::InputKind kind, int32_t side)
{
    TestImage image(side, side, 3);
    if (kind == tvrk::bench::InputKind::Repeat) {
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                kalidortest::FabricPixel(x % kalidortest::kFabricSize, y % kalidortest::kFabricSize,
                                         &image.At(y, x, 0));
        return image;
    }
    for (int k = 0; k < 3; ++k) {
        const std::vector<uint8_t> plane = tvrk::bench::MakePlane(kind, side, side, k);
        for (size_t i = 0; i < plane.size(); ++i)
            image.pixels[i * 3 + size_t(k)] = plane[i];
    }
    return image;
}

// FNV-1a over the palette's entries and counts, the low 24 bits (a counter holds them exactly).
double PaletteDigest(const CQuantizer& quantizer)
{
    const uint32_t n = quantizer.GetColorCount();
    std::vector<uint8_t> entries(size_t(n) * 4);
    std::vector<int64_t> counts(n);
    uint32_t index = 0;
    if (n != 0)
        quantizer.GetPalette(entries.data(), index, counts.data());
    uint32_t value = 2166136261u;
    const auto add = [&value](const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i)
            value = (value ^ static_cast<const uint8_t*>(data)[i]) * 16777619u;
    };
    add(entries.data(), entries.size());
    add(counts.data(), counts.size() * sizeof(int64_t));
    return double(value & 0xFFFFFF);
}

void PaletteBesideMagickQuantize(benchmark::State& state)
{
    const auto side = int32_t(state.range(0));
    const tvrk::bench::InputKind kind = tvrk::bench::InputKindOf(state.range(1));
    const auto workers = int32_t(state.range(2));
    state.SetLabel(tvrk::bench::InputKindName(kind));
    TestImage image = Source(kind, side);
    constexpr int32_t kTile = 256;
    const int32_t across = (side + kTile - 1) / kTile;
    double peak = 0, anchorPeak = 0, digest = 0, colours = 0;
    bool failed = false;
#ifdef TVRK_BENCH_MAGICK
    static const bool started = [] {
        Magick::InitializeMagick(nullptr);
        return true;
    }();
    (void)started;
    Magick::ResourceLimits::thread(static_cast<Magick::MagickSizeType>(workers));
#endif
    SetStripWorkerCountForTesting(workers);
    tvrk::bench::SideBySide(
        state,
        [&] {
            peak = std::max(peak, tvrk::bench::PeakMiBAdded([&] {
                                CQuantizer quantizer(256, 8);
                                std::vector<CQuantizer::Runs> runs(static_cast<size_t>(across));
                                for (int32_t top = 0; top < side && !failed; top += kTile) {
                                    RunEachOnWorkers(across, [&](int32_t i) -> int16_t {
                                        const VRect tile{top, i * kTile, std::min(top + kTile, side),
                                                         std::min((i + 1) * kTile, side)};
                                        CQuantizer::GatherRuns(image.rect, tile, runs[size_t(i)]);
                                        return 0;
                                    });
                                    for (const CQuantizer::Runs& tileRuns : runs)
                                        failed = failed || !quantizer.AddRuns(tileRuns);
                                }
                                digest = PaletteDigest(quantizer);
                                colours = quantizer.GetColorCount();
                            }));
        },
        [&] {
#ifdef TVRK_BENCH_MAGICK
            anchorPeak =
                std::max(anchorPeak, tvrk::bench::PeakMiBAdded([&] {
                             const auto n = static_cast<size_t>(side);
                             Magick::Image magick(n, n, "RGB", Magick::CharPixel, image.pixels.data());
                             magick.quantizeColors(256);
                             magick.quantizeDither(false);
                             magick.quantize();
                             benchmark::DoNotOptimize(magick.colorMapSize());
                         }));
#else
            state.SkipWithError("ImageMagick's Magick++ is not installed (libmagick++-dev)");
#endif
        });
    SetStripWorkerCountForTesting(0);
    if (failed)
        state.SkipWithError("the quantiser could not take a tile");
    state.counters["workers"] = workers;
    state.counters["colours"] = colours;
    state.counters["peak_MiB"] = peak;
    state.counters["anchor_peak_MiB"] = anchorPeak;
    state.counters["digest"] = digest;
    state.counters["MPixel/s"] = benchmark::Counter(double(side) * side * 1e-6 * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(PaletteBesideMagickQuantize)
    ->ArgNames({"side", "input", "workers"})
    ->ArgsProduct({{4096}, {0, 1, 2}, {1, 2, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
