// Intersection and offsets of curves. Each interval-method benchmark sits beside
// what a caller would write with the library's own flattener instead: both
// curves flattened at kDefaultTolerance and their polylines intersected chord by
// chord. The "baseline/method" counter is the ratio of the two times per call
// (above 1: the interval method is faster). Offset of a quarter circle sits
// beside the cheaper mitred-chord offset.
#include "libs/geometric/TBezier.h"
#include "libs/geometric/TBezierChain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

const TBezier kArch({0, 0}, {100, 100}, {200, 100}, {300, 0});
const TBezier kDip({0, 80}, {100, -20}, {200, -20}, {300, 80});
const TBezier kAbove({0, 0.01}, {100, 100.01}, {200, 100.01}, {300, 0.01});
const TBezier kLoop({0, 0}, {300, 300}, {-150, 300}, {150, 0});
const TBezier kQuarter({1000, 0}, {1000, 552.28}, {552.28, 1000}, {0, 1000});

// Crossings of the two flattened curves (of one with itself: chords that are
// not neighbours), chord by chord.
int PolylineCrossings(const TBezier& a, const TBezier* b)
{
    const TBezierChain ca(a, kDefaultTolerance);
    const TBezierChain cb(b ? *b : a, kDefaultTolerance);
    int found = 0;
    for (int i = 0; i + 1 < ca.count; ++i) {
        const TSegment chord = ca.Chord(i);
        for (int j = b ? 0 : i + 2; j + 1 < cb.count; ++j) {
            double s = 0;
            if (chord.IntersectParameter(cb.Chord(j), s, 0, 0))
                ++found;
        }
    }
    return found;
}

template <typename F> double SecondsPerCall(F f)
{
    constexpr int kCalls = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kCalls;
}

template <typename M, typename B> void Compare(benchmark::State& state, M method, B baseline)
{
    for (auto _ : state)
        method();
    state.counters["baseline/method"] = SecondsPerCall(baseline) / SecondsPerCall(method);
}

void IntersectPair(benchmark::State& state, const TBezier& a, const TBezier& b)
{
    Compare(
        state,
        [&] {
            std::vector<TBezier> pa;
            std::vector<TBezier> pb;
            TBezier::Intersect(a, b, pa, pb);
            benchmark::DoNotOptimize(pa.data());
        },
        [&] { benchmark::DoNotOptimize(PolylineCrossings(a, &b)); });
}

void PolylinePair(benchmark::State& state, const TBezier& a, const TBezier& b)
{
    int found = 0;
    for (auto _ : state) {
        // Kept through a constant: the read-write form of DoNotOptimize loses
        // the value in some builds.
        const int crossings = PolylineCrossings(a, &b);
        benchmark::DoNotOptimize(crossings);
        found = crossings;
    }
    state.counters["crossings"] = found;
}

void SelfIntersectLoop(benchmark::State& state)
{
    Compare(
        state,
        [] {
            std::vector<TBezier> pieces;
            kLoop.SelfIntersect(pieces);
            benchmark::DoNotOptimize(pieces.data());
        },
        [] { benchmark::DoNotOptimize(PolylineCrossings(kLoop, nullptr)); });
}

void SelfPolyline(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(PolylineCrossings(kLoop, nullptr));
}

void OffsetQuarter(benchmark::State& state)
{
    const auto offset = [] {
        TBezier c = kQuarter;
        c.Offset(-100);
        benchmark::DoNotOptimize(c.P1());
    };
    const auto chords = [] {
        TBezier c = kQuarter;
        c.OffsetByChords(-100);
        benchmark::DoNotOptimize(c.P1());
    };
    Compare(state, offset, chords);
}

void OffsetByChordsQuarter(benchmark::State& state)
{
    for (auto _ : state) {
        TBezier c = kQuarter;
        c.OffsetByChords(-100);
        benchmark::DoNotOptimize(c.P1());
    }
}

BENCHMARK_CAPTURE(IntersectPair, Crossing, kArch, kDip);
BENCHMARK_CAPTURE(PolylinePair, Crossing, kArch, kDip);
BENCHMARK_CAPTURE(IntersectPair, NearlyCoincident, kArch, kAbove);
BENCHMARK_CAPTURE(PolylinePair, NearlyCoincident, kArch, kAbove);
BENCHMARK(SelfIntersectLoop);
BENCHMARK(SelfPolyline);
BENCHMARK(OffsetQuarter);
BENCHMARK(OffsetByChordsQuarter);

} // namespace
