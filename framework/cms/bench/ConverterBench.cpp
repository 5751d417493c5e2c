// The colour-management world on a 1024 x 1024 RGB image into CMYK, beside LittleCMS doing
// the same conversion on the same profiles, and single colours through the process-wide
// converter with named profiles.

#include "framework/cms/CCMMWorld.h"
#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/ColorConversion.h"
#include "libs/geometric/TImageRect.h"

#include "platform/cmm/jovCMM.h"

#include "platform/cmm/tests/LcmsProfile.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <vector>

namespace {

constexpr int64_t kPixels = 1024 * 1024;

template <class T> std::vector<T> Image(int channels, uint32_t scale)
{
    std::vector<T> v(static_cast<size_t>(kPixels) * static_cast<size_t>(channels));
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<T>((i * 2654435761u >> 7) % scale);
    return v;
}

void WorldPixels(benchmark::State& state, bool proofing, int32_t depth)
{
    CStPrefColorSettings settings;
    CStProfileList lists(false);
    jovCMMTransformCache cache = jovCMM_CreateLRUTransformCache(20);
    CCMMWorld world("Generic sRGB Profile", "Generic CMYK Profile", "ProPhoto RGB", 0, true, false, false,
                    proofing, false, nullptr, depth, cache);
    const auto in8 = Image<uint8_t>(3, 256);
    const auto in16 = Image<uint16_t>(3, 32769);
    const void* input = depth == 8 ? static_cast<const void*>(in8.data()) : in16.data();
    const void* out = nullptr;
    for (auto _ : state) {
        if (world.ConvertPixels(input, kPixels, depth, &out) != 0)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    jovCMM_DeleteLRUTransformCache(&cache);
}

void WorldRgbToCmyk8(benchmark::State& state)
{
    WorldPixels(state, false, 8);
}
BENCHMARK(WorldRgbToCmyk8)->Unit(benchmark::kMillisecond);

void WorldRgbToCmyk8Proofing(benchmark::State& state)
{
    WorldPixels(state, true, 8);
}
BENCHMARK(WorldRgbToCmyk8Proofing)->Unit(benchmark::kMillisecond);

void WorldRgbToCmyk16(benchmark::State& state)
{
    WorldPixels(state, false, 16);
}
BENCHMARK(WorldRgbToCmyk16)->Unit(benchmark::kMillisecond);

// The same image as a planar rectangle (four planes, the fourth for black), converted in
// place as the filters hand it over.
void WorldRectRgbToCmyk8(benchmark::State& state)
{
    CStPrefColorSettings settings;
    CStProfileList lists(false);
    jovCMMTransformCache cache = jovCMM_CreateLRUTransformCache(20);
    CCMMWorld world("Generic sRGB Profile", "Generic CMYK Profile", nullptr, 0, true, false, false, false,
                    false, nullptr, 8, cache);
    const auto source = Image<uint8_t>(4, 256);
    std::vector<uint8_t> planes(source.size());
    TImageRect r{};
    r.Kind = 3;
    r.Bounds = VRect{0, 0, 1024, 1024};
    r.LastChannel = 3;
    r.ColumnStep = 1;
    r.RowStep = 1024;
    r.PlaneStep = 1024 * 1024;
    for (int16_t i = 0; i < 4; ++i)
        r.ChannelTable[i] = i;
    r.Data = planes.data();
    r.Depth = 8;
    for (auto _ : state) {
        state.PauseTiming();
        planes = source;
        state.ResumeTiming();
        if (world.ConvertPixels(r) != 0)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(planes.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    jovCMM_DeleteLRUTransformCache(&cache);
}
BENCHMARK(WorldRectRgbToCmyk8)->Unit(benchmark::kMillisecond);

// LittleCMS alone: the same profiles, 8-bit RGB into 8-bit CMYK.

void LittleCmsRgbToCmyk8(benchmark::State& state)
{
    cmsHPROFILE s = cmmtest::LcmsProfile("@sRGB"), p = cmmtest::LcmsProfile("@EuroscaleCoated");
    cmsHTRANSFORM t =
        cmsCreateTransform(s, TYPE_RGB_8, p, TYPE_CMYK_8, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION);
    const auto in = Image<uint8_t>(3, 256);
    std::vector<uint8_t> out(static_cast<size_t>(kPixels) * 4);
    for (auto _ : state) {
        cmsDoTransform(t, in.data(), out.data(), static_cast<cmsUInt32Number>(kPixels));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    cmsDeleteTransform(t);
    cmsCloseProfile(s);
    cmsCloseProfile(p);
}
BENCHMARK(LittleCmsRgbToCmyk8)->Unit(benchmark::kMillisecond);

// One colour at a time through StConvertColor8: resolving, the world key and the lookup
// are part of every call.
void StConvertColor8Named(benchmark::State& state)
{
    CStPrefColorSettings settings;
    CStProfileList lists(false);
    CPSCMMConvertColor converter(nullptr);
    ColorConversionArgs args(0, 2);
    args.m_sourceProfile = "Generic sRGB Profile";
    args.m_destinationProfile = "Generic CMYK Profile";
    args.m_intent = 0;
    uint32_t i = 0;
    for (auto _ : state) {
        uint8_t c[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 3), static_cast<uint8_t>(i * 7),
                        0};
        ++i;
        benchmark::DoNotOptimize(StConvertColor8(c, args));
        benchmark::DoNotOptimize(c);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StConvertColor8Named);

} // namespace
