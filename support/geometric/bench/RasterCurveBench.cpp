// jovGE_RasterCurve at depth 16 (one curve of five points into 65,536 entries)
// beside what a caller would use instead: LittleCMS's tabulated tone curve built
// from the same points and evaluated over the same 65,536 inputs.
#include "support/geometric/jovGeometricDLL.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <vector>

namespace {

const char* const kCurve = "<Curve>0,0;64,40;128,140;192,220;255,255</Curve>";

void BM_jovGE_RasterCurve16(benchmark::State& state)
{
    NCurve* handle = jovGE_LoadCurveMapFromXML(kCurve);
    std::vector<int> table(65536);
    for (auto _ : state) {
        if (jovGE_RasterCurve(handle, 0, 16, table.data(), nullptr) != 0)
            state.SkipWithError("raster failed");
        benchmark::DoNotOptimize(table.data());
    }
    jovGE_DeleteCurveMap(&handle);
    state.SetItemsProcessed(state.iterations() * 65536);
}
BENCHMARK(BM_jovGE_RasterCurve16);

void BM_LittleCMSTabulated16(benchmark::State& state)
{
    // The five points as a 256-entry 16-bit table (linear between them), the
    // form LittleCMS builds a tabulated curve from.
    const int xs[5] = {0, 64, 128, 192, 255};
    const int ys[5] = {0, 40, 140, 220, 255};
    std::vector<cmsUInt16Number> samples(256);
    for (int i = 0; i < 256; ++i) {
        int k = 0;
        while (k < 3 && i > xs[k + 1])
            ++k;
        const double t = static_cast<double>(i - xs[k]) / (xs[k + 1] - xs[k]);
        samples[static_cast<size_t>(i)] =
            static_cast<cmsUInt16Number>((ys[k] + t * (ys[k + 1] - ys[k])) * 257 + 0.5);
    }
    std::vector<int> table(65536);
    for (auto _ : state) {
        cmsToneCurve* curve = cmsBuildTabulatedToneCurve16(nullptr, 256, samples.data());
        for (int i = 0; i < 65536; ++i)
            table[static_cast<size_t>(i)] = cmsEvalToneCurve16(curve, static_cast<cmsUInt16Number>(i));
        cmsFreeToneCurve(curve);
        benchmark::DoNotOptimize(table.data());
    }
    state.SetItemsProcessed(state.iterations() * 65536);
}
BENCHMARK(BM_LittleCMSTabulated16);

} // namespace
