#include "libs/rapport/NRapport.h"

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
