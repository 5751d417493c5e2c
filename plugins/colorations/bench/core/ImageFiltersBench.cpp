// The 16-bit CMYK inversion of the layout layer over a 1024 x 1024 four-plane tile:
// through the per-pixel filter (a function call per pixel) and through the row-wise
// inversion, each beside libvips' invert of the same pixels written to memory (libvips
// inverts against 65535 rather than 32768: the same work per sample). The soft proof of
// a 512 x 512 RGB tile to 8-bit Lab on one band and on eight, beside a bare LittleCMS
// transform from sRGB to Lab over the same pixels (the copies in and out, the lock and
// the proof profile show as the gap). Items processed are pixels, so the rate reads as
// pixels per second.
#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CProofingInfo.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/filters/StripRunners.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"
#include "plugins/colorations/core/CAtomicIF.h"
#include "plugins/colorations/core/CProofingIF.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 1024;
constexpr int32_t kPlanes = 4;

// Owns the samples together with the record that describes them. The record points into this
// object's own vector, so a copied Tile would still describe the samples of the first; the
// benchmarks therefore build each one in place and pass it by reference.
struct Tile
{
    Tile() : samples(size_t(kSide) * kSide * kPlanes)
    {
        // Multiplication comes before the shift, which scatters neighbouring samples: sample 0 is
        // 0 and sample 1 is 2654435761 / 131072, cut to 20251.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<uint16_t>(i * 2654435761u >> 17);
        // Fields not set below stay zero.
        std::memset(&rect, 0, sizeof rect);
        rect.Kind = 3;
        rect.Bounds = VRect{0, 0, kSide, kSide};
        rect.LastChannel = kPlanes - 1;
        // Steps are in bytes and the planes are interleaved: 8 from pixel to pixel, 8192 from row
        // to row, 2 from plane to plane. Row 1, column 2, plane 3 lies at 8192 + 16 + 6 = 8214,
        // which is sample 4107.
        rect.ColumnStep = kPlanes * 2;
        rect.RowStep = kSide * kPlanes * 2;
        rect.PlaneStep = 2;
        for (int k = 0; k < kPlanes; ++k)
            rect.ChannelTable[k] = static_cast<int16_t>(k);
        rect.Data = reinterpret_cast<uint8_t*>(samples.data());
        rect.Depth = 16;
    }
    std::vector<uint16_t> samples;
    TImageRect rect;
};

// libvips' invert of the tile's samples, written to memory.
auto VipsInvert(Tile& source)
{
    // A function-local static, so libvips is started once, on the first call, before any image is
    // made.
    static const bool started = InitWorld(0, 0, 0) == 0;
    (void)started;
    // The returned function holds the tile by reference, so the tile must live until the
    // measurement ends.
    return [&source] {
        // libvips reads the tile's memory in place here, without a copy; the length is in bytes,
        // hence the doubling.
        const vips::VImage image = vips::VImage::new_from_memory(
            source.samples.data(), source.samples.size() * 2, kSide, kSide, kPlanes, VIPS_FORMAT_USHORT);
        size_t size = 0;
        // invert() only describes the work; the pixels are computed when they are written to
        // memory. The buffer comes from GLib's allocator and is released with g_free.
        void* bytes = image.invert().write_to_memory(&size);
        benchmark::DoNotOptimize(bytes);
        g_free(bytes);
    };
}

void BM_InvertCMYK16PerPixelBesideVipsInvert(benchmark::State& state)
{
    Tile source, destination;
    CAtomicIF filter;
    CAtomicIF::Parameters p;
    p.function16 = &InvertCMYK16Pixel;
    p.argument = 4;
    filter.SetParameters(&p);
    const VRect area{0, 0, kSide, kSide};
    tvrk::bench::SideBySide(
        state,
        [&] {
            // The filter calls function16 for the pixels, so this time includes the cost of the
            // calls that the row-wise benchmark below avoids.
            if (filter.FilterTile(&source.rect, &destination.rect, &area, &area) != 0)
                state.SkipWithError("the filter refused the tile");
            benchmark::DoNotOptimize(destination.samples.data());
        },
        VipsInvert(source));
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_InvertCMYK16PerPixelBesideVipsInvert)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_InvertCMYK16ByRowsBesideVipsInvert(benchmark::State& state)
{
    Tile source, destination;
    const VRect area{0, 0, kSide, kSide};
    tvrk::bench::SideBySide(
        state,
        [&] {
            // Works on the two records directly, with no filter object or parameters, over the
            // same area and against the same anchor as the per-pixel run, so the two ratios can be
            // compared.
            if (InvertCMYK16Area(source.rect, area, destination.rect, area) != 0)
                state.SkipWithError("the inversion refused the tile");
            benchmark::DoNotOptimize(destination.samples.data());
        },
        VipsInvert(source));
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_InvertCMYK16ByRowsBesideVipsInvert)->UseManualTime()->Unit(benchmark::kMillisecond);

// Shared by both soft proof benchmarks, which differ only in the number of bands.
void SoftProofBesideLittleCMS(benchmark::State& state, int32_t bands)
{
    constexpr int32_t kProofSide = 512;
    InitColorSettingsDefaults();
    CStPrefColorSettings settings;
    CStProfileList lists{false};
    CPSCMMConvertColor converter{nullptr};
    CProofingInfo proof{nullptr};
    proof.SetName("Generic CMYK Profile");
    proof.SetActive(1);
    std::vector<uint8_t> rgb(size_t(kProofSide) * kProofSide * 3), lab(size_t(kProofSide) * kProofSide * 3);
    // The division keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte 512
    // is 1.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 37 + i / 511);
    // Describes interleaved 8-bit pixels, 3 bytes apart in rows of 1536. The record keeps a bare
    // pointer to the vector's data, so neither vector may be resized afterwards.
    const auto describe = [&](std::vector<uint8_t>& bytes) {
        TImageRect r{};
        r.Kind = 3;
        r.Bounds = VRect{0, 0, kProofSide, kProofSide};
        r.LastChannel = 2;
        r.ColumnStep = 3;
        r.RowStep = 3 * kProofSide;
        r.PlaneStep = 1;
        for (int16_t k = 0; k < 3; ++k)
            r.ChannelTable[k] = k;
        r.Data = bytes.data();
        r.Depth = 8;
        return r;
    };
    const TImageRect source = describe(rgb), destination = describe(lab);
    CProofingIF filter;
    CProofingIF::Parameters p;
    p.sourceMode = 0;
    std::strncpy(p.sourceProfile, "Generic sRGB Profile", sizeof p.sourceProfile - 1);
    p.proofing = &proof;
    filter.SetParameters(&p);
    // This count is kept outside the function, so it is set back to 0 after the run; otherwise
    // later benchmarks would inherit it.
    SetStripWorkerCountForTesting(bands);
    const VRect area{0, 0, kProofSide, kProofSide};
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform =
        cmsCreateTransform(srgb, TYPE_RGB_8, labProfile, TYPE_Lab_8, INTENT_PERCEPTUAL, 0);
    // A separate output, so that the bare transform does not write over the proof's result.
    std::vector<uint8_t> bare(lab.size());
    tvrk::bench::SideBySide(
        state,
        [&] {
            if (RunFilterInStrips(filter, &source, &destination, &area, &area) != 0)
                state.SkipWithError("the soft proof failed");
            benchmark::DoNotOptimize(lab.data());
        },
        [&] {
            // LittleCMS counts pixels, not bytes: 262,144 pixels, each 3 bytes in and 3 out.
            cmsDoTransform(transform, rgb.data(), bare.data(), kProofSide * kProofSide);
            benchmark::DoNotOptimize(bare.data());
        });
    state.SetItemsProcessed(state.iterations() * int64_t(kProofSide) * kProofSide);
    SetStripWorkerCountForTesting(0);
    cmsDeleteTransform(transform);
    cmsCloseProfile(labProfile);
    cmsCloseProfile(srgb);
}

void BM_SoftProofOneBandBesideLittleCMS(benchmark::State& state)
{
    SoftProofBesideLittleCMS(state, 1);
}
BENCHMARK(BM_SoftProofOneBandBesideLittleCMS)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SoftProofEightBandsBesideLittleCMS(benchmark::State& state)
{
    // The anchor remains a single transform call whatever the band count, so comparing this ratio
    // with the one-band ratio shows what splitting gains. The benchmark's name is right only while
    // the constant is 8.
    SoftProofBesideLittleCMS(state, kMaxStripWorkers);
}
BENCHMARK(BM_SoftProofEightBandsBesideLittleCMS)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
