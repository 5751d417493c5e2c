// Two-dimensional arrays at the size of a large tile map (4096 × 4096 cells of
// four bytes): resizing with keep, which moves whole rows, and the stream form
// written and read back, each beside memcpy of the same bytes.
#include "libs/geometric/CArray2D.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 4096;
constexpr size_t kBytes = size_t{kSide} * kSide * 4;

// Growing by four columns and shrinking back, so that every iteration starts
// from the same array; the anchor copies the same bytes twice.
void ResizeKeepRows(benchmark::State& state)
{
    CNewDataController controller;
    CArray2D array(&controller, kSide, kSide, 4);
    const int32_t one = 1;
    array.Fill(&one);
    std::vector<unsigned char> from(kBytes, 1);
    std::vector<unsigned char> to(kBytes + size_t{kSide} * 16);
    tvrk::bench::SideBySide(
        state,
        [&] {
            benchmark::DoNotOptimize(array.Resize(kSide, kSide + 4, 4, true));
            benchmark::DoNotOptimize(array.Resize(kSide, kSide, 4, true));
        },
        [&] {
            std::memcpy(to.data(), from.data(), kBytes);
            benchmark::ClobberMemory();
            std::memcpy(from.data(), to.data(), kBytes);
            benchmark::ClobberMemory();
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes) * 2);
}
BENCHMARK(ResizeKeepRows)->Unit(benchmark::kMillisecond)->UseManualTime();

void WriteAndRead(benchmark::State& state)
{
    CNewDataController controller;
    CArray2D array(&controller, kSide, kSide, 4);
    const int32_t one = 1;
    array.Fill(&one);
    std::vector<unsigned char> block(static_cast<size_t>(array.GetStreamSize()));
    std::vector<unsigned char> copy(kBytes);
    tvrk::bench::SideBySide(
        state,
        [&] {
            unsigned char* cursor = block.data();
            benchmark::DoNotOptimize(array.Write(&cursor));
            cursor = block.data();
            benchmark::DoNotOptimize(array.Read(&cursor, static_cast<int32_t>(block.size()), 4));
        },
        [&] {
            std::memcpy(block.data() + 12, copy.data(), kBytes);
            benchmark::ClobberMemory();
            std::memcpy(copy.data(), block.data() + 12, kBytes);
            benchmark::ClobberMemory();
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes) * 2);
}
BENCHMARK(WriteAndRead)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
