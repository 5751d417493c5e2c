// The 16-bit CMYK inversion of the layout layer over a 1024 x 1024 four-plane tile:
// through the per-pixel filter (a function call per pixel) and through the row-wise
// inversion, each beside libvips' invert of the same pixels written to memory (libvips
// inverts against 65535 rather than 32768: the same work per sample). Items processed
// are pixels, so the rate reads as pixels per second.
#include "platform/base/bench/SideBySide.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"
#include "plugins/colorations/core/CAtomicIF.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 1024;
constexpr int32_t kPlanes = 4;

struct Tile
{
    Tile() : samples(size_t(kSide) * kSide * kPlanes)
    {
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<uint16_t>(i * 2654435761u >> 17);
        std::memset(&rect, 0, sizeof rect);
        rect.Kind = 3;
        rect.Bounds = VRect{0, 0, kSide, kSide};
        rect.LastChannel = kPlanes - 1;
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
    static const bool started = InitWorld(0, 0, 0) == 0;
    (void)started;
    return [&source] {
        const vips::VImage image = vips::VImage::new_from_memory(
            source.samples.data(), source.samples.size() * 2, kSide, kSide, kPlanes, VIPS_FORMAT_USHORT);
        size_t size = 0;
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
            if (InvertCMYK16Area(source.rect, area, destination.rect, area) != 0)
                state.SkipWithError("the inversion refused the tile");
            benchmark::DoNotOptimize(destination.samples.data());
        },
        VipsInvert(source));
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_InvertCMYK16ByRowsBesideVipsInvert)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
