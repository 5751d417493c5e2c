// Building one 256-entry RGB ramp with four keys in modes 1, 2 and 4 through the
// process-wide formula converter (ramps/s), beside LittleCMS filling the same ramp from
// three tabulated tone curves through the same four keys.

#include "framework/cms/CRampModeScope.h"
#include "framework/cms/CStConvertColor.h"
#include "framework/cms/ColorRamp.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// The ramp has kN entries and the last key is kN - 1, so the three segments between the keys cover
// every entry.
constexpr int32_t kN = 256;
constexpr std::array<int32_t, 4> kKeys = {0, 80, 170, 255};
// Colours are four bytes wide to match the ramp's stride; the fourth byte is 0.
constexpr uint8_t kColors[4][4] = {{200, 20, 40, 0}, {30, 160, 90, 0}, {20, 60, 230, 0}, {255, 255, 255, 0}};

void BuildRamp(benchmark::State& state)
{
    CStConvertColor converter;
    CRampModeScope mode(static_cast<int16_t>(state.range(0)));
    std::vector<uint8_t> ramp(4 * kN), marks(kN);
    InitRampMarks(marks.data(), kN);
    for (size_t i = 0; i < kKeys.size(); ++i) {
        // A mark of 255 flags a key, and its colour goes to four times the index: key 80 lands at
        // byte 320.
        marks[kKeys[i]] = 255;
        std::memcpy(ramp.data() + 4 * kKeys[i], kColors[i], 4);
    }
    for (auto _ : state) {
        // The keys are set once outside the timed loop, so later iterations run over the ramp that
        // earlier ones filled.
        BuildColorRamp(ramp.data(), marks.data(), kN, 0);
        benchmark::DoNotOptimize(ramp.data());
    }
    state.counters["ramps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BuildRamp)->Arg(1)->Arg(2)->Arg(4);

void LittleCmsToneCurveRamp(benchmark::State& state)
{
    std::vector<uint8_t> ramp(4 * kN);
    for (auto _ : state) {
        for (int32_t c = 0; c < 3; ++c) {
            // A segmented curve through the four keys: piecewise linear on 0..1.
            cmsUInt16Number table[kN];
            // Neighbouring segments both write their shared key, with the same value: at k = e the
            // formula yields exactly the next key's colour.
            for (size_t i = 0; i + 1 < kKeys.size(); ++i) {
                const int32_t s = kKeys[i], e = kKeys[i + 1];
                // For channel 0 at k = 40: 200 + (30 - 200) * 40 / 80 = 115, stored as 257 * 115 =
                // 29555.
                for (int32_t k = s; k <= e; ++k)
                    table[k] = static_cast<cmsUInt16Number>(
                        257 * (kColors[i][c] + (kColors[i + 1][c] - kColors[i][c]) * (k - s) / (e - s)));
            }
            // Building and freeing the curve is part of the measured time.
            cmsToneCurve* curve = cmsBuildTabulatedToneCurve16(nullptr, kN, table);
            for (int32_t k = 0; k < kN; ++k)
                ramp[4 * k + c] = static_cast<uint8_t>(
                    cmsEvalToneCurve16(curve, static_cast<cmsUInt16Number>(k * 257)) >> 8);
            cmsFreeToneCurve(curve);
        }
        benchmark::DoNotOptimize(ramp.data());
    }
    state.counters["ramps/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(LittleCmsToneCurveRamp);

} // namespace
