// Cards write many chips into large documents: ItemRenderToImage filling a 1000 x 1000
// rectangle of document pixels, beside a memset of the same bytes.
#include "framework/layout/ItemRenderers.h"
#include "platform/base/bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Fills the whole of one pixel-interleaved image with a single colour on each timed pass and times
// a memset of an equally large second buffer beside it. The two benchmark arguments, mode and
// depth, decide the buffer size and every stride in the image record. The record only points into
// the pixel vector, so that vector must keep its size and outlive the passes.
constexpr int32_t kSide = 1000;

void BM_RenderToImage(benchmark::State& state)
{
    const int32_t mode = static_cast<int32_t>(state.range(0));
    const int32_t depth = static_cast<int32_t>(state.range(1));
    const int channels = mode == 4 ? 4 : 3;
    const int16_t space = mode == 4 ? 2 : 0;
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * channels * depth / 8);
    std::vector<uint8_t> anchor(pixels.size());
    TImageRect image{};
    image.Kind = 3;
    image.Depth = static_cast<int16_t>(depth);
    image.Bounds = VRect{0, 0, kSide, kSide};
    image.LastChannel = static_cast<int16_t>(channels - 1);
    // Samples of a pixel lie side by side and rows have no padding: RGB at 16 bits gives steps of
    // 2, 6 and 6000 bytes.
    image.PlaneStep = depth / 8;
    image.ColumnStep = channels * depth / 8;
    image.RowStep = kSide * image.ColumnStep;
    for (int i = 0; i < channels; ++i)
        image.ChannelTable[i] = static_cast<int16_t>(i);
    image.Data = pixels.data();
    const float color[4] = {0.2f, 0.4f, 0.6f, 0.8f};
    tvrk::bench::SideBySide(
        state,
        [&] {
            ItemRenderToImage(image, mode, VRect{0, 0, kSide, kSide}, 0, 0, color, space, 0, 0, 20, nullptr,
                              ItemConversion{}, nullptr);
            benchmark::DoNotOptimize(pixels.data());
        },
        [&] {
            std::memset(anchor.data(), 0x5A, anchor.size());
            benchmark::DoNotOptimize(anchor.data());
        });
    // kIsRate only divides by the measured time, so the total over all iterations is multiplied
    // out here, one megapixel per pass.
    state.counters["Mpx/s"] =
        benchmark::Counter(static_cast<double>(kSide) * kSide * static_cast<double>(state.iterations()) / 1e6,
                           benchmark::Counter::kIsRate);
}

} // namespace

// Arguments: host image mode (3 RGB, 4 CMYK) and depth.
BENCHMARK(BM_RenderToImage)
    ->Args({3, 8})
    ->Args({4, 8})
    ->Args({3, 16})
    ->Args({4, 16})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
