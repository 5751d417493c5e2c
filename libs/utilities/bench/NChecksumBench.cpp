#include "libs/utilities/NChecksum.h"

#include <benchmark/benchmark.h>
#include <string>

static void BM_ChecksumCRC32_64MiB(benchmark::State& state)
{
    const std::string data(64u << 20, '\x5a');
    for (auto _ : state) {
        NChecksum sum;
        sum.Update(data.data(), static_cast<int32_t>(data.size()));
        benchmark::DoNotOptimize(sum.GetValue());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_ChecksumCRC32_64MiB)->Unit(benchmark::kMillisecond);
