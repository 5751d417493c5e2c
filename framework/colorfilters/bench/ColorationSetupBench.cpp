// The coloration filter's set-up of a 12-item Lab coloration at depth 8 and 16: every
// item's RGB gradient converted into the coloration's Lab profile and expanded into a
// table of 256 or 65,536 levels. Beside it, LittleCMS doing the comparable work a user
// would write instead: one sRGB → Lab transform per item run over as many levels.

#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/tests/ColorationFixtures.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/cmm/tests/LcmsProfile.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <vector>

namespace {

constexpr int kItems = 12;

std::unique_ptr<NColoration> TwelveItems()
{
    auto coloration = colorationtest::Coloration(kSpaceLab, {{"SortMethod", "Light2Dark"}});
    for (int i = 0; i < kItems; ++i) {
        const uint8_t r = static_cast<uint8_t>(20 * i);
        const uint8_t g = static_cast<uint8_t>(250 - 17 * i);
        const uint8_t b = static_cast<uint8_t>((90 + 53 * i) % 256);
        coloration->AddItem(colorationtest::Item(i, i % 3 == 0 ? "Add" : "Multiply", {r, g, b}), false);
    }
    return coloration;
}

void ColorationSetup(benchmark::State& state)
{
    const int16_t depth = static_cast<int16_t>(state.range(0));
    const cmsUInt32Number levels = depth == 8 ? 256 : 65536;
    auto coloration = TwelveItems();
    NColorationFilter filter;

    cmsHPROFILE srgb = cmmtest::LcmsProfile("@sRGB");
    cmsHPROFILE lab = cmmtest::LcmsProfile("@CIELAB");
    std::vector<uint16_t> ramp(static_cast<size_t>(levels) * 3);
    for (cmsUInt32Number level = 0; level < levels; ++level)
        for (size_t k = 0; k < 3; ++k)
            ramp[level * 3 + k] = static_cast<uint16_t>(levels == 256 ? level * 257 : level);
    std::vector<uint16_t> out(ramp.size());

    tvrk::bench::SideBySide(
        state,
        [&] {
            if (filter.Setup(*coloration, nullptr, kSpaceLab, depth, 0, 0x7) != 0)
                state.SkipWithError("set-up failed");
            benchmark::DoNotOptimize(filter.GetChannelFilters().data());
        },
        [&] {
            for (int i = 0; i < kItems; ++i) {
                cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_PERCEPTUAL,
                                                     cmsFLAGS_NOCACHE);
                cmsDoTransform(t, ramp.data(), out.data(), levels);
                cmsDeleteTransform(t);
                benchmark::DoNotOptimize(out.data());
            }
        });
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
}
BENCHMARK(ColorationSetup)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
