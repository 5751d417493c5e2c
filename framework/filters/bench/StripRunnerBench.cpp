// What a strip run costs beside the work: a no-op filter on 64 x 64 tiles
// through the runner on one worker and on all, the default 8-bit copy through
// the runner, and memcpy of the same bytes.

#include "framework/filters/CImageFilter.h"
#include "framework/filters/StripRunners.h"

#include "framework/filters/tests/TestImages.h"

#include <benchmark/benchmark.h>

#include "platform/base/bench/SideBySide.h"

#include <cstring>
#include <future>
#include <vector>

namespace {

// Returns at once without touching pixels or state, so the measured time is the runner's own and
// bands may share one object.
class NoOpFilter : public CImageFilter
{
public:
    int16_t FilterTile(const TImageRect*, const TImageRect*, const VRect*, const VRect*) override
    {
        return 0;
    }
};

// The same image serves as source and destination, which does no harm because the filter neither
// reads nor writes it.
void RunnerNoOp64(benchmark::State& state)
{
    SetStripWorkerCountForTesting(static_cast<int32_t>(state.range(0)));
    TestImage image(64, 64, 4);
    NoOpFilter filter;
    const VRect area{0, 0, 64, 64};
    for (auto _ : state)
        benchmark::DoNotOptimize(RunFilterInStrips(filter, &image.rect, &image.rect, &area, &area));
    SetStripWorkerCountForTesting(0);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RunnerNoOp64)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

// The same no-op bands through the runner's band pool beside a thread started for
// each band (std::async, what the runners did before the pool).
void RunnerNoOp64VersusAsync(benchmark::State& state)
{
    const int32_t workers = static_cast<int32_t>(state.range(0));
    SetStripWorkerCountForTesting(workers);
    TestImage image(64, 64, 4);
    NoOpFilter filter;
    const VRect area{0, 0, 64, 64};
    tvrk::bench::SideBySide(
        state,
        [&] { benchmark::DoNotOptimize(RunFilterInStrips(filter, &image.rect, &image.rect, &area, &area)); },
        [&] {
            std::vector<std::future<int16_t>> bands;
            // The array is fixed in size, so the worker count must not exceed kMaxStripWorkers;
            // the registered runs use 2 and 8.
            VRect strips[kMaxStripWorkers];
            SplitRectIntoStrips(area, strips, static_cast<uint32_t>(workers));
            // The loop index is captured by value because it moves on while the thread runs. The
            // strips are captured by reference and must outlive the threads.
            for (int32_t i = 0; i < workers; ++i)
                bands.push_back(std::async(std::launch::async, [&, i] {
                    return filter.FilterTile(&image.rect, &image.rect, &strips[i], &strips[i]);
                }));
            // get() waits for its band, so no thread still uses strips, image or filter when this
            // lambda returns.
            for (auto& band : bands)
                benchmark::DoNotOptimize(band.get());
        });
    SetStripWorkerCountForTesting(0);
}
// Manual time reports what is set through state for each iteration, since one iteration holds both
// variants and the clock around it would mix them.
BENCHMARK(RunnerNoOp64VersusAsync)->Arg(2)->Arg(8)->UseManualTime();

// Uses the base class filter itself. Arguments are workers, then side: side 64 copies 16,384 bytes
// and side 4096 copies 67,108,864.
void RunnerCopy(benchmark::State& state)
{
    const int32_t side = static_cast<int32_t>(state.range(1));
    SetStripWorkerCountForTesting(static_cast<int32_t>(state.range(0)));
    TestImage source(side, side, 4), destination(side, side, 4);
    source.Fill(1);
    CImageFilter filter;
    const VRect area{0, 0, side, side};
    for (auto _ : state)
        benchmark::DoNotOptimize(RunFilterInStrips(filter, &source.rect, &destination.rect, &area, &area));
    SetStripWorkerCountForTesting(0);
    state.SetBytesProcessed(state.iterations() * int64_t(source.pixels.size()));
}
BENCHMARK(RunnerCopy)->Args({1, 64})->Args({8, 64})->Args({1, 4096})->Args({8, 4096})->UseRealTime();

// The floor for RunnerCopy: the same image sizes and byte count, without runner or filter call.
void MemcpySameBytes(benchmark::State& state)
{
    const int32_t side = static_cast<int32_t>(state.range(0));
    TestImage source(side, side, 4), destination(side, side, 4);
    source.Fill(1);
    for (auto _ : state) {
        std::memcpy(destination.pixels.data(), source.pixels.data(), source.pixels.size());
        // Tells the compiler that memory may be read here, so that the copy is not dropped as
        // unused work.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(source.pixels.size()));
}
BENCHMARK(MemcpySameBytes)->Arg(64)->Arg(4096)->UseRealTime();

} // namespace
