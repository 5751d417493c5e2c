// The result documents made end to end through the host on a 4096 x 4096 RGB document
// with four separation items: one pass of the main chain (analysis, item planes, for
// 'MCol' the coloration), the new document and the helper's 'Writ' transfers, beside
// memcpy of the bytes the result holds. MPixel/s counts source pixels.
#include "framework/host/AutoPluginMain.h"
#include "platform/host/Host.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/kalidor/KalidorResultDocuments.h"
#include "plugins/kalidor/tests/FabricExample.h"
#include "plugins/kalidor/tests/GenerationHarness.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

constexpr int32_t kSize = 4096;
constexpr int32_t kInks = 4;

void Generate(benchmark::State& state, uint32_t mode, size_t planes)
{
    kalidortest::GenerationHarness harness;
    if (harness.Start([](tvrk::host::Host& host) {
            return kalidortest::MakeFabricDocument(host, kSize, kInks);
        }) != 0) {
        state.SkipWithError("the helpers or the document did not start");
        return;
    }
    const size_t bytes = size_t(kSize) * size_t(kSize) * planes;
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
    using Clock = std::chrono::steady_clock;
    double ours = 0, anchor = 0;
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
        const double own = std::chrono::duration<double>(made - start).count();
        ours += own;
        anchor += std::chrono::duration<double>(copied - copyStart).count();
        state.SetIterationTime(own);
    }
    state.counters["x_anchor"] = anchor > 0 ? ours / anchor : 0;
    state.counters["MPixel/s"] = benchmark::Counter(double(kSize) * kSize * 1e-6 * double(state.iterations()),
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

BENCHMARK(SeparationDocument)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ColorationDocument)->UseManualTime()->Unit(benchmark::kMillisecond);
