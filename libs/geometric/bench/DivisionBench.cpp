// Averaging sample sums over a count of samples: the reciprocal table against
// the division instruction a kernel would use instead, over the same sums.
#include "libs/geometric/CDivision10bits.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr size_t kSums = 1 << 16;

std::vector<uint32_t> Sums(int32_t d)
{
    std::vector<uint32_t> sums(kSums);
    for (size_t i = 0; i < kSums; ++i)
        sums[i] = static_cast<uint32_t>((i * 2654435761u) % (255u * static_cast<uint32_t>(d) + 1));
    return sums;
}

void AverageByReciprocal(benchmark::State& state)
{
    const auto d = static_cast<int32_t>(state.range(0));
    const std::vector<uint32_t> sums = Sums(d);
    std::vector<uint8_t> out(kSums);
    for (auto _ : state) {
        for (size_t i = 0; i < kSums; ++i)
            out[i] = static_cast<uint8_t>(DivideByReciprocal(sums[i], d));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSums));
}

void AverageByDivision(benchmark::State& state)
{
    const auto d = static_cast<uint32_t>(state.range(0));
    const std::vector<uint32_t> sums = Sums(static_cast<int32_t>(d));
    std::vector<uint8_t> out(kSums);
    uint32_t divisor = d;
    for (auto _ : state) {
        benchmark::DoNotOptimize(divisor); // a count known only at run time, as in a kernel
        for (size_t i = 0; i < kSums; ++i)
            out[i] = static_cast<uint8_t>(sums[i] / divisor);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSums));
}

BENCHMARK(AverageByReciprocal)->Arg(9)->Arg(25);
BENCHMARK(AverageByDivision)->Arg(9)->Arg(25);

} // namespace
