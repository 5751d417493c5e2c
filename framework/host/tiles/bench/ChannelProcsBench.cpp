// The channel pixel service over the host's in-memory channel ports: a CRC-32 and a
// multiply composition over 8192 x 8192 8-bit channels beside memcpy of the same bytes
// (x_anchor: the operation's time over memcpy's), a scaled copy at 1:1 and halving
// beside memcpy of the bytes it writes, four channels copied at once on 1 to 8 workers
// beside one memcpy of theirs, and small 256 x 256 operations with pooled buffers
// beside scratch buffers made and freed per operation.

#include "framework/filters/CMultiplyIC.h"
#include "framework/filters/StripRunners.h"
#include "framework/host/tiles/CPSChannelProcs.h"
#include "framework/host/tiles/bench/BenchHost.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/suites/HostSuites.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 8192;
constexpr size_t kBytes = size_t(kSide) * kSide;

// The host and three channels, kept to the end of the process (the host's port
// registry would otherwise be gone before the channels give their storage back).
struct Channels
{
    tvrk::host::Host& host = BenchHost();
    CNewDataController controller;
    const PSChannelPortsSuite3* suite = tvrk::host::suites::GetChannelPortsSuite();
    PIChannelPort a = nullptr, b = nullptr, out = nullptr;
    std::vector<uint8_t> from = std::vector<uint8_t>(kBytes, 0x3C), to = std::vector<uint8_t>(kBytes);

    Channels()
    {
        const VRect rect{0, 0, kSide, kSide};
        for (PIChannelPort* p : {&a, &b, &out})
            suite->New(p, &rect, 8, 1);
    }
};

Channels& TheChannels()
{
    static Channels* channels = new Channels;
    return *channels;
}

void Memcpy(Channels& c)
{
    std::memcpy(c.to.data(), c.from.data(), kBytes);
    benchmark::ClobberMemory();
}

void ChecksumChannel(benchmark::State& state)
{
    Channels& c = TheChannels();
    int32_t sum = 0;
    int16_t status = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            status |= CPSChannelProcs::ChecksumChannelRect(c.suite, &c.controller, c.a,
                                                           VRect{0, 0, kSide, kSide}, &sum, nullptr);
            benchmark::DoNotOptimize(sum);
        },
        [&] { Memcpy(c); });
    if (status)
        state.SkipWithError("the checksum failed");
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(kBytes) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(ChecksumChannel)->UseManualTime()->Unit(benchmark::kMillisecond);

void ComposeChannels(benchmark::State& state)
{
    Channels& c = TheChannels();
    CMultiplyIC multiply;
    int16_t status = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            status |= CPSChannelProcs::ComposeChannelRects(c.suite, &c.controller, c.a, c.b, c.out,
                                                           VRect{0, 0, kSide, kSide}, 0, 0, 0, 0, multiply,
                                                           nullptr);
        },
        [&] { Memcpy(c); });
    if (status)
        state.SkipWithError("the composition failed");
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(kBytes) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(ComposeChannels)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reader's copy of a whole channel at 1:1 (argument 1) and halved (argument 2),
// beside memcpy of the destination's bytes.
void CopyChannelScaled(benchmark::State& state)
{
    Channels& c = TheChannels();
    const int32_t reduction = int32_t(state.range(0));
    const int32_t side = kSide / reduction;
    const size_t bytes = size_t(side) * size_t(side);
    int16_t status = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            status |= CPSChannelProcs::CopyChannelRectScaled(c.suite, &c.controller, c.a, c.out,
                                                             VRect{0, 0, kSide, kSide},
                                                             VRect{0, 0, side, side}, nullptr);
        },
        [&] {
            std::memcpy(c.to.data(), c.from.data(), bytes);
            benchmark::ClobberMemory();
        });
    if (status)
        state.SkipWithError("the scaled copy failed");
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(bytes) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(CopyChannelScaled)
    ->ArgName("reduction")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The reader's copy of four 4096 x 4096 channels at 1:1, one channel a task, on 1, 2, 4
// and 8 workers (the suite's reads and writes run on several threads at once), beside
// memcpy of the same bytes on one thread.
void CopyChannelsAtOnce(benchmark::State& state)
{
    constexpr int32_t kChannelSide = 4096;
    constexpr int32_t kCount = 4;
    constexpr size_t kChannelBytes = size_t(kChannelSide) * kChannelSide;
    struct Four
    {
        const PSChannelPortsSuite3* suite = tvrk::host::suites::GetChannelPortsSuite();
        PIChannelPort from[kCount]{}, to[kCount]{};
        std::vector<uint8_t> plain = std::vector<uint8_t>(kChannelBytes * kCount, 0x5A),
                             copied = std::vector<uint8_t>(kChannelBytes * kCount);
        Four()
        {
            (void)BenchHost();
            const VRect rect{0, 0, kChannelSide, kChannelSide};
            for (int32_t k = 0; k < kCount; ++k) {
                suite->New(&from[k], &rect, 8, 1);
                suite->New(&to[k], &rect, 8, 1);
            }
        }
    };
    static Four* four = new Four; // kept with the host's ports to the end of the process
    SetStripWorkerCountForTesting(int32_t(state.range(0)));
    const VRect rect{0, 0, kChannelSide, kChannelSide};
    int16_t status = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            status |= RunTasksAtOnce(kCount, [&](int32_t k) {
                CNewDataController controller;
                return CPSChannelProcs::CopyChannelRectScaled(four->suite, &controller, four->from[k],
                                                              four->to[k], rect, rect, nullptr);
            });
        },
        [&] {
            std::memcpy(four->copied.data(), four->plain.data(), four->plain.size());
            benchmark::ClobberMemory();
        });
    SetStripWorkerCountForTesting(0);
    if (status)
        state.SkipWithError("a copy failed");
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(kChannelBytes * kCount) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(CopyChannelsAtOnce)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Copies of 256 x 256 with pooled buffers (a caller's provider) beside the same copies
// with scratch buffers made and freed by every operation.
void SmallCopyPooledVersusScratch(benchmark::State& state)
{
    Channels& c = TheChannels();
    const VRect rect{0, 0, 256, 256};
    CPSLocalChannelProcs provider(&c.controller);
    int16_t status = 0;
    const auto copy = [&](CPSLocalChannelProcs* buffers) {
        status |= CPSChannelProcs::CopyChannelRect(c.suite, &c.controller, c.a, c.out, rect, 0, 0, buffers);
    };
    tvrk::bench::SideBySide(
        state, [&] { copy(&provider); }, [&] { copy(nullptr); });
    if (status)
        state.SkipWithError("the copy failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SmallCopyPooledVersusScratch)->UseManualTime();

} // namespace
