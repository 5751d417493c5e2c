// The result documents made end to end through the host on RGB documents of 2048 x 2048
// and 4096 x 4096 with four separation items: one pass of the main chain (analysis, item
// planes, for 'MCol' the coloration), the new document and the helper's 'Writ'
// transfers. Beside it, on the same pixels, memcpy of the bytes the result holds
// (x_anchor) and libvips doing comparable per-pixel colour work at the chain's worker
// count: the pixels to Lab and one look-up table per ink (x_vips, the run's time over
// libvips'). MPixel/s counts source pixels.
#include "framework/filters/StripRunners.h"
#include "framework/host/AutoPluginMain.h"
#include "framework/separation/bench/VipsLabTables.h"
#include "platform/host/Host.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/kalidor/results/KalidorResultDocuments.h"
#include "plugins/kalidor/tests/FabricExample.h"
#include "plugins/kalidor/tests/GenerationHarness.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

constexpr int32_t kInks = 4;

// The source document's first three channels, interleaved.
std::vector<uint8_t> SourcePixels(tvrk::host::Host& host, int32_t size)
{
    std::vector<uint8_t> pixels(size_t(size) * size_t(size) * 3);
    const auto& channels = host.DocumentAt(0)->doc->Channels();
    std::vector<uint8_t> row(static_cast<size_t>(size));
    for (size_t k = 0; k < 3 && k < channels.size(); ++k)
        for (int32_t y = 0; y < size; ++y) {
            channels[k].plane.ReadRow(y, 0, size, row.data());
            for (int32_t x = 0; x < size; ++x)
                pixels[(size_t(y) * size_t(size) + size_t(x)) * 3 + k] = row[size_t(x)];
        }
    return pixels;
}

void Generate(benchmark::State& state, uint32_t mode, size_t planes)
{
    static const bool vipsStarted = VIPS_INIT("tvrk_kalidor_bench") == 0 && (vips_cache_set_max(0), true);
    const auto size = static_cast<int32_t>(state.range(0));
    kalidortest::GenerationHarness harness;
    if (!vipsStarted || harness.Start([size](tvrk::host::Host& host) {
            return kalidortest::MakeFabricDocument(host, size, kInks);
        }) != 0) {
        state.SkipWithError("the helpers, the document or libvips did not start");
        return;
    }
    // libvips on as many threads as the chain's band workers.
    const int32_t workers = std::max(StripWorkerCount(), 1);
    vips_concurrency_set(workers);
    std::vector<uint8_t> pixels = SourcePixels(harness.Host(), size);
    const size_t bytes = size_t(size) * size_t(size) * planes;
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
    using Clock = std::chrono::steady_clock;
    double ours = 0, anchor = 0, vips = 0;
    bool vipsOk = true;
    for (auto _ : state) {
        KalidorResultDocuments generation(harness.Input(mode));
        const auto start = Clock::now();
        if (mode == FourCC("MCol"))
            generation.GenerateColorationDocument();
        else
            generation.GenerateSeparationDocument(false);
        const auto made = Clock::now();
        if (generation.ResultDocumentIndex() == 0) {
            state.SkipWithError("no result document");
            break;
        }
        // The result goes before the next pass, untimed.
        tvrk::host::Host& host = harness.Host();
        host.CloseDocument(host.DocumentAt(size_t(generation.ResultDocumentIndex() - 1))->doc->Id());
        const auto copyStart = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        const auto copied = Clock::now();
        vipsOk &= VipsLabTables(pixels.data(), pixels.size(), size, kInks);
        const auto vipsDone = Clock::now();
        const double own = std::chrono::duration<double>(made - start).count();
        ours += own;
        anchor += std::chrono::duration<double>(copied - copyStart).count();
        vips += std::chrono::duration<double>(vipsDone - copied).count();
        state.SetIterationTime(own);
    }
    if (!vipsOk)
        state.SkipWithError("libvips failed");
    state.counters["x_anchor"] = anchor > 0 ? ours / anchor : 0;
    state.counters["x_vips"] = vips > 0 ? ours / vips : 0;
    state.counters["threads"] = workers;
    state.counters["MPixel/s"] = benchmark::Counter(double(size) * size * 1e-6 * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void SeparationDocument(benchmark::State& state)
{
    Generate(state, FourCC("MSep"), kInks);
}
void ColorationDocument(benchmark::State& state)
{
    Generate(state, FourCC("MCol"), 3);
}

} // namespace

BENCHMARK(SeparationDocument)
    ->ArgName("side")
    ->Arg(2048)
    ->Arg(4096)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ColorationDocument)
    ->ArgName("side")
    ->Arg(2048)
    ->Arg(4096)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
