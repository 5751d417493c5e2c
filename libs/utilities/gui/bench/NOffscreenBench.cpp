// Throughput of the offscreen operations that painters run on whole surfaces.
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Takes the pixels of one iteration; the counter flag multiplies them by the iteration count and
// divides by the elapsed time. 2048 x 2048 is about 4.19 Mpixel, so 2 ms an iteration reports
// about 2097 Mpixel/s.
void SetRate(benchmark::State& state, int64_t pixels)
{
    state.counters["Mpixel/s"] =
        benchmark::Counter(static_cast<double>(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Erase(benchmark::State& state)
{
    NOffscreen offscreen(2048, 2048);
    NDrawer* drawer = offscreen.GetDrawer();
    for (auto _ : state) {
        drawer->Erase();
        // Makes the compiler treat the pixel writes as observed, so it cannot drop them.
        benchmark::ClobberMemory();
    }
    offscreen.ReleaseDrawer(drawer);
    SetRate(state, 2048LL * 2048);
}
BENCHMARK(BM_Erase)->Unit(benchmark::kMillisecond);

void BM_PaintRect(benchmark::State& state)
{
    NOffscreen offscreen(2048, 2048);
    NDrawer* drawer = offscreen.GetDrawer();
    drawer->SetForeColor(NRGBColor{0xFF00, 0x8000, 0x2000});
    for (auto _ : state) {
        drawer->PaintRect(NDrawerRect{0, 0, 2048, 2048});
        benchmark::ClobberMemory();
    }
    offscreen.ReleaseDrawer(drawer);
    SetRate(state, 2048LL * 2048);
}
BENCHMARK(BM_PaintRect)->Unit(benchmark::kMillisecond);

// 2048 x 2048 -> 512 x 512, nearest neighbour; the source is opaque (arg 0)
// or half transparent (arg 1), which takes the blending path.
void BM_DrawOffscreenInRect(benchmark::State& state)
{
    NOffscreen source(2048, 2048);
    uint8_t* pixels = source.LockPixels();
    const uint8_t alpha = state.range(0) ? 0x80 : 0xFF;
    for (int32_t y = 0; y < 2048; ++y)
        for (int32_t x = 0; x < 2048; ++x) {
            // Rows are stepped by GetRowBytes, not by 4 * 2048, so padding at a row's end would do
            // no harm.
            uint8_t* p = pixels + static_cast<size_t>(y) * source.GetRowBytes() + 4 * x;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x ^ y);
            p[3] = alpha;
        }
    source.UnlockPixels();
    NOffscreen target(512, 512);
    NDrawer* drawer = target.GetDrawer();
    // The target starts opaque and blending keeps it so, which gives later iterations the same
    // kind of destination as the first.
    drawer->SetForeColor(NRGBColor{0, 0, 0xFF00});
    drawer->PaintRect(NDrawerRect{0, 0, 512, 512});
    for (auto _ : state) {
        drawer->DrawOffscreenInRect(&source, NDrawerRect{0, 0, 512, 512});
        benchmark::ClobberMemory();
    }
    target.ReleaseDrawer(drawer);
    // Counts target pixels: 262144 an iteration, not the 4194304 of the source.
    SetRate(state, 512LL * 512);
}
BENCHMARK(BM_DrawOffscreenInRect)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
