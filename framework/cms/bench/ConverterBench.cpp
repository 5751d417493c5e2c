// The colour-management world on a 1024 x 1024 RGB image into CMYK, beside LittleCMS doing
// the same conversion on the same profiles, and single colours through the process-wide
// converter with named profiles; ConvertWithWorld with 1 and 50 worlds in its list (the key
// and the walk of the list on every call) beside one LittleCMS colour, and the host
// converter's runs over a stand-in suite.

#include "framework/cms/CCMMConvertColor.h"
#include "framework/cms/CCMMWorld.h"
#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CPSConvertColor.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/ColorConversion.h"
#include "libs/geometric/TImageRect.h"

#include "platform/cmm/jovCMM.h"
#include "platform/psapi/PSSuites.h"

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

// The 1024 x 1024 image as four 8-bit planes, the fourth for black.
TImageRect FourPlanes(uint8_t* data)
{
    TImageRect r{};
    r.Kind = 3;
    r.Bounds = VRect{0, 0, 1024, 1024};
    r.LastChannel = 3;
    r.ColumnStep = 1;
    r.RowStep = 1024;
    r.PlaneStep = 1024 * 1024;
    for (int16_t i = 0; i < 4; ++i)
        r.ChannelTable[i] = i;
    r.Data = data;
    r.Depth = 8;
    return r;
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
    TImageRect r = FourPlanes(planes.data());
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

// ConvertWithWorld with the wanted world last of n in the list: the key checksum and the
// walk of the list are paid on every colour.
void ConvertWithWorldList(benchmark::State& state)
{
    CStPrefColorSettings settings;
    CStProfileList lists(false);
    CCMMConvertColor converter;
    ColorConversionArgs args(0, 2);
    args.m_intent = 0;
    uint8_t gamut[4] = {0, 0, 0, 0};
    args.m_gamutColor = gamut;
    float c[4] = {0.5f, 0.5f, 0.5f, 0};
    for (int64_t i = 0; i < state.range(0); ++i) {
        gamut[0] = static_cast<uint8_t>(i);
        converter.ConvertWithWorld(c, args);
    }
    uint32_t i = 0;
    for (auto _ : state) {
        float colour[4] = {static_cast<float>(i & 255) / 255, static_cast<float>((i >> 3) & 255) / 255, 0.25f,
                           0};
        ++i;
        if (!converter.ConvertWithWorld(colour, args))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(colour);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ConvertWithWorldList)->Arg(1)->Arg(50);

// LittleCMS, one float colour per call on a prepared transform.
void LittleCmsOneColourFloat(benchmark::State& state)
{
    cmsHPROFILE s = cmmtest::LcmsProfile("@sRGB"), p = cmmtest::LcmsProfile("@EuroscaleCoated");
    cmsHTRANSFORM t = cmsCreateTransform(s, TYPE_RGB_FLT, p, TYPE_CMYK_FLT, INTENT_PERCEPTUAL, 0);
    uint32_t i = 0;
    for (auto _ : state) {
        float colour[3] = {static_cast<float>(i & 255) / 255, static_cast<float>((i >> 3) & 255) / 255,
                           0.25f};
        float out[4];
        ++i;
        cmsDoTransform(t, colour, out, 1);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations());
    cmsDeleteTransform(t);
    cmsCloseProfile(s);
    cmsCloseProfile(p);
}
BENCHMARK(LittleCmsOneColourFloat);

// A stand-in host: it inverts every entry of the records it is given.
SPErr InvertRecords(int16_t, int16_t, PSColor8* colors, int16_t count)
{
    for (int16_t i = 0; i < count; ++i)
        for (uint8_t& v : colors[i].c)
            v = static_cast<uint8_t>(255 - v);
    return 0;
}

// CPSConvertColor::ConvertPixels over a 1024 x 1024 planar RGB rectangle with a fourth plane:
// packing into the scratch buffer, runs of 30000, unpacking as CMYK.
void HostConverterPixels(benchmark::State& state)
{
    PSColorSpaceSuite1 suite{};
    suite.Convert8 = &InvertRecords;
    CPSConvertColor converter(&suite);
    auto planes = Image<uint8_t>(4, 256);
    TImageRect r = FourPlanes(planes.data());
    for (auto _ : state) {
        if (!converter.ConvertPixels(&r, ColorConversionArgs(0, 2)))
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(planes.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(HostConverterPixels)->Unit(benchmark::kMillisecond);

} // namespace
