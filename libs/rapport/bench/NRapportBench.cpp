#include "libs/rapport/NRapport.h"
#include "platform/base/bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Deleter
{
    void operator()(NRapport* r) const
    {
        r->EndRapport();
        delete r;
    }
};

void WalkRectangle(benchmark::State& state, int brick, int num, int den, int x, int y)
{
    std::unique_ptr<NRapport, Deleter> rapport(
        NRapport::Create({0, 0, 100, 100, brick, num, den, 0, 0, 0, 0}));
    int64_t pieces = 0;
    for (auto _ : state) {
        RapportRect source, destination;
        int64_t area = 0;
        for (bool more = rapport->InitRepeat(x, y, 20000, 20000, source, destination); more;
             more = rapport->GetNextRect(source, destination)) {
            area += int64_t{destination.right - destination.left} * (destination.bottom - destination.top);
            ++pieces;
        }
        benchmark::DoNotOptimize(area);
    }
    state.counters["pieces/s"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kIsRate);
}

// 20,000 x 20,000 pixels of 100-pixel tiles: about 40,000 pieces a walk.
void BM_WalkAlignedAtOrigin(benchmark::State& state)
{
    WalkRectangle(state, 1, 1, 1, 0, 0);
}
void BM_WalkHalfDropAtOrigin(benchmark::State& state)
{
    WalkRectangle(state, 0, 1, 2, 0, 0);
}
// The same far from the origin: the walk covers the rectangle's own tile range only.
void BM_WalkThirdBrickFarFromOrigin(benchmark::State& state)
{
    WalkRectangle(state, 1, 1, 3, -1500000000, 1200000000);
}

int64_t Walk(NRapport& rapport, int w, int h)
{
    RapportRect source, destination;
    int64_t pieces = 0;
    for (bool more = rapport.InitRepeat(0, 0, w, h, source, destination); more;
         more = rapport.GetNextRect(source, destination))
        ++pieces;
    return pieces;
}

// A walk over a square and over both strips on a shifted repeat, beside the same
// rectangle on the aligned repeat (the anchor): each column walks only its own rows,
// so the ratio stays small whatever the shape. Arguments: shape (0 square 20,000
// pixels, 1 wide strip 2,000,000 x 100, 2 tall strip 100 x 2,000,000), repeat (0 half
// drop, 1 half brick).
void BM_WalkShapeVsAligned(benchmark::State& state)
{
    const int shape = static_cast<int>(state.range(0));
    const int w = shape == 0 ? 20000 : shape == 1 ? 2000000 : 100;
    const int h = shape == 0 ? 20000 : shape == 1 ? 100 : 2000000;
    const int brick = static_cast<int>(state.range(1));
    std::unique_ptr<NRapport, Deleter> shifted(NRapport::Create({0, 0, 100, 100, brick, 1, 2, 0, 0, 0, 0}));
    std::unique_ptr<NRapport, Deleter> aligned(NRapport::Create({0, 0, 100, 100, 1, 1, 1, 0, 0, 0, 0}));
    int64_t pieces = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            const int64_t count = Walk(*shifted, w, h);
            benchmark::DoNotOptimize(count);
            pieces = count;
        },
        [&] { benchmark::DoNotOptimize(Walk(*aligned, w, h)); });
    state.counters["pieces"] = static_cast<double>(pieces);
}

void BM_CalculateSrc4VRects(benchmark::State& state)
{
    std::unique_ptr<NRapport, Deleter> rapport(NRapport::Create({0, 0, 100, 100, 0, 1, 2, 0, 0, 0, 0}));
    RapportRect pieces[4];
    int32_t offset = 0;
    for (auto _ : state) {
        const RapportRect destination{offset, 3 * offset + 17, offset + 80, 3 * offset + 97};
        benchmark::DoNotOptimize(rapport->CalculateSrc4VRects(destination, pieces));
        benchmark::DoNotOptimize(pieces);
        offset = (offset + 7) % 10007;
    }
}

} // namespace

BENCHMARK(BM_WalkAlignedAtOrigin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkHalfDropAtOrigin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WalkThirdBrickFarFromOrigin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CalculateSrc4VRects);
BENCHMARK(BM_WalkShapeVsAligned)
    ->ArgNames({"shape", "brick"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
