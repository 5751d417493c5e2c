// Counting an 8000 x 8000 document's samples tile by tile (256 x 256), 4 and 12 channels,
// planar and interleaved, beside libvips' per-band histogram of the same bytes; the
// thumbnail channel copy beside memcpy of the same rows; the coverage stage counting a
// 4096 x 4096 RGB view over the host's channel ports on 1, 2, 4, 8 and 16 workers beside
// memcpy of the samples it counts.
#include "framework/filters/StripRunners.h"
#include "framework/host/stages/bench/MemcpyAnchor.h"
#include "framework/host/stages/bench/StagePorts.h"
#include "plugins/inkovar/CInkovarIF.h"
#include "plugins/inkovar/CPILayerInkovar.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSide = 8000;
constexpr int32_t kTile = 256;
constexpr int32_t kMostChannels = 12;

// One buffer of the largest document, read as either layout and either channel count.
const std::vector<uint8_t>& Pixels()
{
    // Filled once, on the first call, and kept until the process ends, so the rects and images
    // that point into it stay valid. At 8000 x 8000 x 12 it takes 768,000,000 bytes.
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> bytes(static_cast<size_t>(kSide) * kSide * kMostChannels);
        uint32_t x = 12345;
        for (auto& b : bytes) {
            // The multiplication is meant to wrap at 32 bits. The top byte is taken because the
            // low bits of such a generator repeat after short periods; the fixed seed gives the
            // same bytes on every run.
            x = x * 1103515245u + 12345u;
            b = static_cast<uint8_t>(x >> 24);
        }
        return bytes;
    }();
    return pixels;
}

// Describes the shared buffer without copying it. The steps are byte distances: planar has 1
// between columns, 8000 between rows and 64,000,000 between planes, while 4 interleaved channels
// have 4, 32,000 and 1. LastChannel is an index, hence channels - 1. The const_cast is there
// because Data is not const; code given this rect must only read, since the other benchmarks use
// the same bytes.
TImageRect Describe(int32_t channels, bool planar)
{
    TImageRect rect{};
    rect.Kind = 3;
    rect.Bounds = VRect{0, 0, kSide, kSide};
    rect.LastChannel = static_cast<int16_t>(channels - 1);
    rect.ColumnStep = planar ? 1 : channels;
    rect.RowStep = planar ? kSide : kSide * channels;
    rect.PlaneStep = planar ? kSide * kSide : 1;
    rect.Data = const_cast<uint8_t*>(Pixels().data());
    rect.Depth = 8;
    return rect;
}

void BM_InkovarAccumulate(benchmark::State& state)
{
    const auto channels = static_cast<int32_t>(state.range(0));
    const bool planar = state.range(1) != 0;
    const TImageRect rect = Describe(channels, planar);
    CInkovarIF counter;
    for (auto _ : state) {
        // Each iteration begins with Reset, so it stands for one count of the whole document.
        counter.Reset();
        // 8000 is not a multiple of 256: each side takes 32 tiles, the last starting at 7936 and
        // clipped by std::min to 64 samples. Without the clipping the area would run past the
        // bounds.
        for (int32_t top = 0; top < kSide; top += kTile)
            for (int32_t left = 0; left < kSide; left += kTile)
                counter.Accumulate(
                    rect, VRect{top, left, std::min(top + kTile, kSide), std::min(left + kTile, kSide)});
        benchmark::DoNotOptimize(counter.GetPixelCount());
    }
    const int64_t samples = int64_t{kSide} * kSide * channels;
    state.SetBytesProcessed(state.iterations() * samples);
    // kIsRate divides by the elapsed time and kInvert turns the result into seconds per sample,
    // which the console shows with an SI prefix: 256,000,000 samples in 0.2 s come to about 0.78
    // ns.
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(samples) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel(planar ? "planar" : "interleaved");
}
// The first argument is the channel count, the second is 1 for planar and 0 for interleaved.
BENCHMARK(BM_InkovarAccumulate)
    ->Args({4, 1})
    ->Args({4, 0})
    ->Args({12, 1})
    ->Args({12, 0})
    ->Unit(benchmark::kMillisecond);

void BM_VipsHistFind(benchmark::State& state)
{
    // The library enters this function many times, for each channel count and while it settles the
    // iterations; the static makes libvips start once.
    static const bool started = VIPS_INIT("tvrk_inkovar_bench") == 0;
    if (!started) {
        state.SkipWithError("libvips did not start");
        return;
    }
    // libvips remembers finished operations and could answer a repeated call from its cache, so
    // the cache is emptied and kept at 0. One thread keeps the measurement to a single worker.
    vips_cache_set_max(0);
    vips_concurrency_set(1);
    const auto channels = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // Wraps the buffer without copying it, so the buffer must outlive the image. The bands are
        // read as interleaved; with 4 channels the first 256,000,000 bytes are used.
        VipsImage* in =
            vips_image_new_from_memory(Pixels().data(), static_cast<size_t>(kSide) * kSide * channels, kSide,
                                       kSide, channels, VIPS_FORMAT_UCHAR);
        VipsImage* hist = nullptr;
        // When the image could not be created the second call is skipped, so there may be nothing
        // to release. Each way out of the loop body drops the references it holds.
        if (!in || vips_hist_find(in, &hist, nullptr) != 0) {
            if (in)
                g_object_unref(in);
            state.SkipWithError("vips_hist_find failed");
            return;
        }
        // The bins are read where libvips holds them, as a caller of the histogram would.
        if (vips_image_wio_input(hist) != 0) {
            g_object_unref(hist);
            g_object_unref(in);
            state.SkipWithError("the histogram did not read");
            return;
        }
        // VIPS_IMAGE_ADDR needs the pixels in memory, which vips_image_wio_input has made sure of.
        benchmark::DoNotOptimize(*VIPS_IMAGE_ADDR(hist, 0, 0));
        g_object_unref(hist);
        g_object_unref(in);
    }
    const int64_t samples = int64_t{kSide} * kSide * channels;
    state.SetBytesProcessed(state.iterations() * samples);
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(samples) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel("interleaved, one thread");
}
BENCHMARK(BM_VipsHistFind)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond);

// A repeatable pattern in which k shifts each channel by 40. The sum is made in int and cut to its
// low 8 bits: x 100, y 10, k 2 gives 300 + 50 + 80 + 15 = 445, stored as 189.
uint8_t StageSample(int32_t x, int32_t y, int32_t k)
{
    return uint8_t(x * 3 + y * 5 + k * 40 + ((x * y) >> 6));
}

void BM_InkovarStage(benchmark::State& state)
{
    constexpr int32_t kView = 4096;
    // This setting outlives the function, so both ways out hand in 0 again; otherwise the count
    // would carry over into whatever runs next.
    SetStripWorkerCountForTesting(static_cast<int32_t>(state.range(0)));
    StageServices s;
    const VRect view{0, 0, kView, kView};
    const auto source = PaintedPort(s, view, 0b111, StageSample);
    CPILayerInkovar stage(s.suite, &s.controller);
    ChannelSelection defaults = Composite(0b111);
    defaults.mode = 3;
    // The request carries InheritMask in place of a channel mask; the concrete mask 0b111 comes in
    // through the defaults.
    ChannelSelection request = Composite(InheritMask);
    request.mode = 3;
    const int32_t id = stage.AddView(nullptr, -2);
    bool changed = false;
    // The view must be added first, since its id is passed here, and the pixels must be pulled
    // before the compute step below can be timed.
    if (stage.PullPixels(view, view, request, 3, 1.0, &defaults, 8, &changed, id) != 0) {
        SetStripWorkerCountForTesting(0);
        state.SkipWithError("the view could not be prepared");
        return;
    }
    // The memcpy is sized to the samples counted, three channels of 4096 x 4096, or 50,331,648
    // bytes, so the two times compare directly.
    ComputeViewBeside(state, stage, source.get(), view, defaults, id,
                      MemcpyAnchor(size_t(kView) * kView * 3));
    SetStripWorkerCountForTesting(0);
}
// With manual time the library reports the seconds handed to it for each iteration rather than its
// own clock around the loop.
BENCHMARK(BM_InkovarStage)
    ->ArgName("workers")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Argument 0 runs the filter and 1 the plain copy, over the same 256 x 256 corner of channel 2.
void BM_SplitChannelRows(benchmark::State& state)
{
    const bool copy = state.range(0) != 0;
    const TImageRect src = Describe(4, true);
    std::vector<uint8_t> out(static_cast<size_t>(kTile) * kTile);
    TImageRect dst{};
    dst.Kind = 3;
    dst.Bounds = VRect{0, 0, kTile, kTile};
    dst.ColumnStep = 1;
    dst.RowStep = kTile;
    dst.PlaneStep = kTile * kTile;
    dst.Data = out.data();
    CSplitChannelIF split;
    const int32_t channel = 2;
    split.SetParameters(&channel);
    const VRect area{0, 0, kTile, kTile};
    for (auto _ : state) {
        if (copy) {
            // Copied row by row because the strides differ: source rows lie 8000 bytes apart,
            // output rows 256. Row 1 starts at 2 x 64,000,000 + 8000 = 128,008,000.
            for (int32_t r = 0; r < kTile; ++r)
                std::memcpy(out.data() + static_cast<size_t>(r) * kTile,
                            src.Data + static_cast<size_t>(2) * src.PlaneStep +
                                static_cast<size_t>(r) * src.RowStep,
                            kTile);
        } else {
            split.FilterTile(&src, &dst, &area, &area);
        }
        // Makes the compiler treat the output as read, so the copies cannot be dropped as dead
        // writes.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kTile} * kTile);
    state.SetLabel(copy ? "memcpy of the rows" : "CSplitChannelIF");
}
BENCHMARK(BM_SplitChannelRows)->Arg(0)->Arg(1);

} // namespace
