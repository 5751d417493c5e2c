// Colour conversions and differences, each beside LittleCMS doing the same work in
// this binary, so that the ratio is read from one run.
#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <vector>

#include "libs/color/ColorDifference.h"
#include "libs/color/NColor.h"

namespace {

// One iteration covers this many colours or pairs. The reported time is for the whole batch, and
// the items count turns it into a rate per colour.
constexpr int kColours = 10000;

std::vector<NColor> RgbColours()
{
    std::vector<NColor> colours;
    colours.reserve(kColours);
    for (int i = 0; i < kColours; ++i) {
        // Dividing by one less than the modulus spreads each component over 0 to 1 with both ends
        // included: i = 96 gives 96/96 = 1.0, 7/88 and 13/82. The moduli are different primes, so
        // a triple repeats only after 97 * 89 * 83 = 716539 colours and all 10000 are distinct.
        const double v[3] = {(i % 97) / 96.0, (i % 89) / 88.0, (i % 83) / 82.0};
        colours.emplace_back(kSpaceRGB, 3, v);
    }
    return colours;
}

void ConvertRgbToLab(benchmark::State& state, bool reuseSlot)
{
    const std::vector<NColor> source = RgbColours();
    // Without a slot the colours take the kept transform of their chain, made once by
    // the first of them (it took milliseconds for every colour before it was kept).
    for (auto _ : state) {
        // The conversion is called on the colours themselves, so each iteration starts from fresh
        // RGB copies. The copying is inside the timed loop and weighs on both variants alike.
        std::vector<NColor> colours = source;
        // Starts empty in each iteration and is closed at its end, so with reuse the cost of
        // filling the slot is counted once per batch, not once per colour.
        TransformHandle slot = nullptr;
        for (NColor& colour : colours)
            benchmark::DoNotOptimize(colour.ConvertToSpace(kSpaceLab, reuseSlot ? &slot : nullptr));
        jovCMM_CloseTransform(&slot, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}

void BM_ConvertToSpace_RGBToLab_ReusedSlot(benchmark::State& state)
{
    ConvertRgbToLab(state, true);
}
BENCHMARK(BM_ConvertToSpace_RGBToLab_ReusedSlot)->Unit(benchmark::kMillisecond);

void BM_ConvertToSpace_RGBToLab_NoSlot(benchmark::State& state)
{
    ConvertRgbToLab(state, false);
}
BENCHMARK(BM_ConvertToSpace_RGBToLab_NoSlot)->Unit(benchmark::kMillisecond);

// The same 10,000 colours, one pixel per call, through a LittleCMS float transform.
void BM_LittleCMS_RGBToLab_PerColour(benchmark::State& state)
{
    cmsHPROFILE rgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // Made before the timed loop, so only the conversions are measured. Input and output are three
    // floats per pixel, which is why the buffers below are indexed by i * 3.
    cmsHTRANSFORM t = cmsCreateTransform(rgb, TYPE_RGB_FLT, lab, TYPE_Lab_FLT, INTENT_PERCEPTUAL, 0);
    std::vector<float> in(kColours * 3);
    for (int i = 0; i < kColours; ++i) {
        // The same formulas as in RgbColours, in float, so both libraries convert the same
        // colours.
        in[i * 3] = (i % 97) / 96.0f;
        in[i * 3 + 1] = (i % 89) / 88.0f;
        in[i * 3 + 2] = (i % 83) / 82.0f;
    }
    std::vector<float> out(kColours * 3);
    for (auto _ : state) {
        for (int i = 0; i < kColours; ++i)
            cmsDoTransform(t, &in[i * 3], &out[i * 3], 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kColours);
    cmsDeleteTransform(t);
    cmsCloseProfile(rgb);
    cmsCloseProfile(lab);
}
BENCHMARK(BM_LittleCMS_RGBToLab_PerColour)->Unit(benchmark::kMillisecond);

std::vector<float> LabPairs()
{
    // Six floats per pair: the first colour in 0 to 2, the second in 3 to 5.
    std::vector<float> lab(kColours * 6);
    for (int i = 0; i < kColours; ++i) {
        float* p = &lab[i * 6];
        // L runs from 20 to 89, a from -60 to 59 and b from -50 to 49. The second colour lies at a
        // fixed offset, so no pair is identical: i = 0 gives (20, -60, -50) and (21.5, -62, -49).
        p[0] = 20.0f + (i % 70);
        p[1] = -60.0f + (i % 120);
        p[2] = -50.0f + (i % 100);
        p[3] = p[0] + 1.5f;
        p[4] = p[1] - 2.0f;
        p[5] = p[2] + 1.0f;
    }
    return lab;
}

void BM_DeltaECMC_Pairs(benchmark::State& state)
{
    const std::vector<float> lab = LabPairs();
    for (auto _ : state) {
        // Adding up the results and handing the sum to DoNotOptimize keeps the compiler from
        // dropping calls whose results are otherwise unused.
        float sum = 0;
        for (int i = 0; i < kColours; ++i) {
            const float* p = &lab[i * 6];
            sum += DeltaECMCSquared(p[0], p[1], p[2], p[3], p[4], p[5], 1, 1, nullptr);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kColours);
}
BENCHMARK(BM_DeltaECMC_Pairs)->Unit(benchmark::kMillisecond);

void BM_LittleCMS_CMCdeltaE_Pairs(benchmark::State& state)
{
    const std::vector<float> lab = LabPairs();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < kColours; ++i) {
            const float* p = &lab[i * 6];
            // cmsCIELab holds doubles, so the floats are widened for each pair, and that small
            // cost is part of this measurement.
            const cmsCIELab a{p[0], p[1], p[2]};
            const cmsCIELab b{p[3], p[4], p[5]};
            // The two weights are 1 and 1, the same values that the other pair benchmark passes.
            sum += cmsCMCdeltaE(&a, &b, 1, 1);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kColours);
}
BENCHMARK(BM_LittleCMS_CMCdeltaE_Pairs)->Unit(benchmark::kMillisecond);

} // namespace
