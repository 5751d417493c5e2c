// The C15 and C24 row conversions of a 10,000-pixel RGB row (three planes to a mirrored
// file row and back) beside a plain copy of the same file-row bytes with memcpy: the
// floor any conversion that touches every byte is compared with. Counter MB_s:
// megabytes of file row a second (this side); x_anchor: our time over memcpy's.
#include "platform/base/bench/SideBySide.h"
#include "plugins/storkcommon/PubRows.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace tvrk::stork;

constexpr int32_t kPixels = 10000;
constexpr int kBatch = 20;

struct Row
{
    explicit Row(PubFormat format)
        : planes(3, std::vector<uint8_t>(size_t(kPixels))), file(size_t(PubFileRowBytes(format, kPixels))),
          copy(file.size())
    {
        std::mt19937 random(5);
        for (auto& plane : planes)
            for (auto& v : plane)
                v = uint8_t(random());
        in[0] = out[0] = planes[0].data();
        in[1] = out[1] = planes[1].data();
        in[2] = out[2] = planes[2].data();
        EncodePubRow(format, kPixels, in, file.data());
    }
    std::vector<std::vector<uint8_t>> planes;
    std::vector<uint8_t> file, copy;
    const uint8_t* in[3];
    uint8_t* out[3];
};

void Rate(benchmark::State& state, size_t bytes)
{
    state.counters["MB_s"] = benchmark::Counter(double(bytes) * kBatch * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void Copy(Row& row)
{
    for (int i = 0; i < kBatch; ++i) {
        std::memcpy(row.copy.data(), row.file.data(), row.file.size());
        benchmark::DoNotOptimize(row.copy.data());
    }
}

// Arguments: the format (0 C15, 4 C24) and the direction (0 planes to file, 1 back).
void BM_PubRowVsMemcpy(benchmark::State& state)
{
    const auto format = PubFormat(state.range(0));
    const bool decode = state.range(1) != 0;
    Row row(format);
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (int i = 0; i < kBatch; ++i) {
                if (decode)
                    DecodePubRow(format, kPixels, row.file.data(), row.out);
                else
                    EncodePubRow(format, kPixels, row.in, row.file.data());
                benchmark::DoNotOptimize(row.file.data());
                benchmark::DoNotOptimize(row.planes[2].data());
            }
        },
        [&] { Copy(row); });
    Rate(state, row.file.size());
}

BENCHMARK(BM_PubRowVsMemcpy)->UseManualTime()->ArgNames({"format", "decode"})->ArgsProduct({{0, 4}, {0, 1}});

} // namespace
