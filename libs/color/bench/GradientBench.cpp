// Gradient fills, reported in levels per second, beside LittleCMS converting the same
// number of colours (one call of one transform) in this binary.
#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <vector>

#include "libs/color/NGradient.h"

namespace {

// Times filling gradient buffers with GetValues and GetTable8, and one LittleCMS Lab-to-RGB
// conversion to set beside them. Each gradient run builds its gradient and places the stops before
// the timed loop; the two GetValues runs then share FillValues, which sizes the buffer and times
// the fills. Colours pass through Colour, which wraps three components for a colour space. All
// runs count levels as items, so their rates can be compared.
NColor Colour(int32_t space, double x, double y, double z)
{
    const double v[3] = {x, y, z};
    return NColor(space, 3, v);
}

void FillValues(benchmark::State& state, NGradient& gradient)
{
    uint32_t size = 0;
    // With a null buffer the call serves to get the size, which comes back through the reference
    // and sets the allocation below.
    gradient.GetValues(nullptr, size, 0, 0);
    std::vector<uint8_t> buffer(size);
    for (auto _ : state) {
        // The size is passed by reference, so each pass gets a fresh copy and nothing a call
        // writes there reaches the next one.
        uint32_t n = size;
        benchmark::DoNotOptimize(gradient.GetValues(buffer.data(), n, 0, 0));
    }
    state.SetItemsProcessed(state.iterations() * gradient.GetLevels());
    state.SetLabel("items = levels");
}

// An RGB ramp with a dark first stop: HSB kernel with the LCH blend.
void BM_GetValues_RGB_DarkStart(benchmark::State& state)
{
    const uint32_t levels = static_cast<uint32_t>(state.range(0));
    NGradient g(levels, kSpaceRGB, false, nullptr);
    g.SetColorAt(0, Colour(kSpaceRGB, 0.05, 0.02, 0.1), 0);
    // Levels count from 0: with 256 levels the last stop sits at 255.
    g.SetColorAt(levels - 1, Colour(kSpaceRGB, 1, 1, 1), 0);
    FillValues(state, g);
}
BENCHMARK(BM_GetValues_RGB_DarkStart)->Arg(256)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_GetValues_Lab(benchmark::State& state)
{
    const uint32_t levels = static_cast<uint32_t>(state.range(0));
    NGradient g(levels, kSpaceLab, false, nullptr);
    g.SetColorAt(0, Colour(kSpaceLab, 30, 50, -20), 0);
    g.SetColorAt(levels - 1, Colour(kSpaceLab, 100, 0, 0), 0);
    FillValues(state, g);
}
BENCHMARK(BM_GetValues_Lab)->Arg(256)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_GetTable8_FourStops(benchmark::State& state)
{
    NGradient g(256, kSpaceRGB, false, nullptr);
    g.SetColorAt(0, Colour(kSpaceRGB, 0.6, 0.1, 0.1), 0);
    g.SetColorAt(80, Colour(kSpaceRGB, 0.2, 0.5, 0.9), 0);
    g.SetColorAt(170, Colour(kSpaceRGB, 0.9, 0.8, 0.2), 0);
    g.SetColorAt(255, Colour(kSpaceRGB, 1, 1, 1), 0);
    // GetTable8 is given no size, so these 1280 bytes must be enough beforehand.
    std::vector<uint8_t> table(1024 + 256);
    for (auto _ : state)
        benchmark::DoNotOptimize(g.GetTable8(table.data()));
    // Must match the level count given to the constructor above.
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_GetTable8_FourStops)->Unit(benchmark::kMillisecond);

// The same number of colours through one LittleCMS float transform, one call.
void BM_LittleCMS_LabToRGB_Levels(benchmark::State& state)
{
    const int levels = static_cast<int>(state.range(0));
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHPROFILE rgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(lab, TYPE_Lab_FLT, rgb, TYPE_RGB_FLT, INTENT_PERCEPTUAL, 0);
    std::vector<float> in(static_cast<size_t>(levels) * 3);
    for (int i = 0; i < levels; ++i) {
        // The ramp runs from (30, 50, -20) towards (100, 0, 0), the stops of BM_GetValues_Lab, but
        // i / levels stays below 1: with 256 levels the last L is 30 + 70 * 255 / 256, about
        // 99.73.
        in[i * 3] = 30.0f + 70.0f * i / levels;
        in[i * 3 + 1] = 50.0f * (1.0f - float(i) / levels);
        in[i * 3 + 2] = -20.0f * (1.0f - float(i) / levels);
    }
    std::vector<float> out(in.size());
    for (auto _ : state) {
        // The count is in colours, not floats: 256 levels read 768 floats.
        cmsDoTransform(t, in.data(), out.data(), static_cast<cmsUInt32Number>(levels));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * levels);
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(rgb);
}
BENCHMARK(BM_LittleCMS_LabToRGB_Levels)->Arg(256)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace
