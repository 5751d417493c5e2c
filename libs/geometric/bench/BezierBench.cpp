// Flattening a quarter circle of radius 1000 points: the polyline collection at
// the default tolerance and at 1e-4, and a walk with a counting callback.
// The reference is the same number of chords evaluated directly from the
// polynomial at even steps (what a caller without adaptive flattening would do).
#include "libs/geometric/TBezier.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const TBezier kQuarter({1000, 0}, {1000, 552.28}, {552.28, 1000}, {0, 1000});

void CollectPolyline(benchmark::State& state, double tolerance)
{
    int count = 0;
    for (auto _ : state) {
        TPoint* points = nullptr;
        double* params = nullptr;
        kQuarter.CollectPolyline(tolerance, points, params, count);
        benchmark::DoNotOptimize(points);
        delete[] points;
        delete[] params;
    }
    state.counters["points"] = count;
}

int CountChord(double, double, double, double, double, void* data)
{
    ++*static_cast<int*>(data);
    return 0;
}

void FlattenCounting(benchmark::State& state)
{
    int chords = 0;
    for (auto _ : state) {
        chords = 0;
        kQuarter.Flatten(kDefaultTolerance, 0, 1, CountChord, &chords);
        benchmark::DoNotOptimize(chords);
    }
    state.counters["chords"] = chords;
}

void EvaluateEvenSteps(benchmark::State& state)
{
    int chords = 0;
    kQuarter.Flatten(kDefaultTolerance, 0, 1, CountChord, &chords);
    for (auto _ : state) {
        int counted = 0;
        kQuarter.FlattenUniformParams(chords, CountChord, &counted);
        benchmark::DoNotOptimize(counted);
    }
    state.counters["chords"] = chords;
}

BENCHMARK_CAPTURE(CollectPolyline, DefaultTolerance, kDefaultTolerance);
BENCHMARK_CAPTURE(CollectPolyline, Tolerance1e4, 1e-4);
BENCHMARK(FlattenCounting);
BENCHMARK(EvaluateEvenSteps);

} // namespace
