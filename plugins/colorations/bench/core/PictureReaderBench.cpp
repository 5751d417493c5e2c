// The layouts' picture reader and the coloration undo history.
//
// Picture: a 4000 x 3000 picture already in memory (no decode) copied into an offscreen in
// strips, beside libvips turning the same picture into B, G, R, A bytes in memory
// (bands reordered, an opaque band joined, written to memory); and a CMYK picture through
// the "@sRGB" conversion, beside libvips' own icc_transform to sRGB written to memory.
// Bytes processed are the offscreen's (width x height x 4).
//
// Undo: recording a whole copy of a 56-channel coloration, beside copy-constructing it.
#include "libs/color/NColorations.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"
#include "plugins/colorations/core/CVipsRWNOffscreenPtr.h"
#include "plugins/colorations/core/ColorationUndo.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

vips::VImage Picture(int bands, VipsInterpretation interpretation)
{
    static const bool started = InitWorld(0, 0, 0) == 0;
    (void)started;
    const size_t bytes = size_t(kWidth) * kHeight * bands;
    auto* data = static_cast<uint8_t*>(std::malloc(bytes));
    for (size_t i = 0; i < bytes; ++i)
        data[i] = static_cast<uint8_t>(i * 7 + i / 4093);
    const JovVImage image(data, kWidth, kHeight, bands, JovVImage::kFormatUChar, 1);
    return image.Vips().copy(vips::VImage::option()->set("interpretation", interpretation));
}

template <class Anchor>
void PictureBeside(benchmark::State& state, const vips::VImage& picture, Anchor anchor)
{
    CVipsRWNOffscreenPtr reader;
    const JovVImage image(picture);
    tvrk::bench::SideBySide(
        state,
        [&] {
            NOffscreen* made = nullptr;
            int32_t h = 0, v = 0;
            if (reader.ImageToOffscreen(image, made, h, v) != 0)
                state.SkipWithError("the picture did not arrive");
            delete made;
        },
        [&] {
            size_t size = 0;
            void* bytes = anchor(picture).write_to_memory(&size);
            benchmark::DoNotOptimize(bytes);
            g_free(bytes);
        });
    state.SetBytesProcessed(state.iterations() * int64_t(kWidth) * kHeight * 4);
}

void BM_PictureStripCopyBesideVipsBandjoin(benchmark::State& state)
{
    PictureBeside(state, Picture(3, VIPS_INTERPRETATION_sRGB), [](const vips::VImage& rgb) {
        return rgb.extract_band(2)
            .bandjoin(rgb.extract_band(1))
            .bandjoin(rgb.extract_band(0))
            .bandjoin(vips::VImage::black(kWidth, kHeight).linear(1.0, 255.0).cast(VIPS_FORMAT_UCHAR));
    });
}
BENCHMARK(BM_PictureStripCopyBesideVipsBandjoin)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PictureCmykBesideVipsIccTransform(benchmark::State& state)
{
    PictureBeside(state, Picture(4, VIPS_INTERPRETATION_CMYK), [](const vips::VImage& cmyk) {
        return cmyk.icc_transform("srgb", vips::VImage::option()->set("input_profile", "cmyk"));
    });
}
BENCHMARK(BM_PictureCmykBesideVipsIccTransform)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UndoPushOf56ChannelsBesideCopy(benchmark::State& state)
{
    NColorations set;
    auto* coloration = new NColoration(0, &set);
    set.AddColoration(coloration, false);
    for (int i = 0; i < 56; ++i)
        coloration->AddItem(new NColorationItem(), false);
    NUndo<NColoration> history;
    constexpr int kBatch = 16;
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (int i = 0; i < kBatch; ++i)
                history.Push(*coloration, true);
            while (history.DiscardLast()) {
            }
        },
        [&] {
            for (int i = 0; i < kBatch; ++i) {
                NColoration copy(*coloration);
                benchmark::DoNotOptimize(&copy);
            }
        });
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_UndoPushOf56ChannelsBesideCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
