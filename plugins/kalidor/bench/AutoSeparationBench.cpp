// The automatic separation: on eight hue clusters through a run over prepared areas
// (the peak and cluster work alone, with the number of runs it asks for), and on a
// 4000 x 3000 document of eight colour areas through the chain over the host, beside
// the octree quantiser finding the palette of the same pixels (the way the plain-ink
// mode gets its colours).
#include "framework/filters/CQuantizer.h"
#include "framework/filters/tests/TestImages.h"
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/separation/CSeparation.h"
#include "libs/color/HueArithmetic.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "plugins/kalidor/AutoSeparator.h"
#include "plugins/kalidor/ChainHistogramRun.h"
#include "plugins/kalidor/tests/AreaHistogramRun.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

constexpr int32_t kWidth = 4000;
constexpr int32_t kHeight = 3000;

// Eight colours around the hue circle, each at two lightnesses.
const std::array<std::array<uint8_t, 3>, 8> kColours = {{{200, 40, 40},
                                                         {200, 140, 30},
                                                         {180, 200, 40},
                                                         {40, 180, 60},
                                                         {40, 190, 190},
                                                         {40, 70, 200},
                                                         {130, 40, 200},
                                                         {200, 40, 140}}};

AutoSeparationNames Names()
{
    return kalidortest::TestAutoNames();
}

void AutoSeparateAreas(benchmark::State& state)
{
    std::vector<kalidortest::Area> areas;
    for (const auto& c : kColours) {
        uint8_t h, s, l;
        RGBToHSL8(c[0], c[1], c[2], h, s, l);
        areas.push_back({h, s, l, 200, 40000});
        areas.push_back({h, s, uint8_t(l / 2), 100, 20000});
    }
    const THistogramHSLB image = kalidortest::ImageHistogram(areas);
    CNewDataController controller;
    size_t runs = 0;
    for (auto _ : state) {
        kalidortest::AreaHistogramRun run(areas);
        CSeparation separation(&controller);
        AutoSeparator separator(&separation, &run, image, 1024, 768, Names());
        benchmark::DoNotOptimize(separator.AutoSeparate(2));
        runs = run.requests.size();
    }
    state.counters["runs"] = double(runs);
}
BENCHMARK(AutoSeparateAreas)->Unit(benchmark::kMillisecond);

// One host with the channel-pixels helper and the document for the whole run, and
// the same pixels interleaved for the quantiser.
struct Document
{
    Document() : pixels(kWidth, kHeight, 3)
    {
        host = std::make_unique<tvrk::host::Host>();
        host->Modules().LoadModule(PIXLANE_MODULE);
        host->NewDocument(tvrk::host::Document::kRGB, kWidth, kHeight, 8, 72.0, "bench");
        sSPBasic = host->BasicSuite();
        auto& channels = host->TargetDocument()->doc->MutableChannels();
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const auto& c = kColours[size_t(x * 8 / kWidth)];
                for (int32_t k = 0; k < 3; ++k) {
                    channels[size_t(k)].plane.Set(x, y, c[size_t(k)]);
                    pixels.At(y, x, k) = c[size_t(k)];
                }
            }
        const void* suite = nullptr;
        sSPBasic->AcquireSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion, &suite);
        ports = static_cast<const PSChannelPortsSuite3*>(suite);
        // The document's histogram as the combination run analyses it.
        std::vector<kalidortest::Area> areas;
        int32_t w = 0, h = 0;
        AnalysisSize(kWidth, kHeight, w, h);
        for (const auto& c : kColours) {
            uint8_t hue, s, l;
            RGBToHSL8(c[0], c[1], c[2], hue, s, l);
            areas.push_back({hue, s, l, std::max({c[0], c[1], c[2]}), w * h / 8});
        }
        image = kalidortest::ImageHistogram(areas);
    }
    std::unique_ptr<tvrk::host::Host> host;
    const PSChannelPortsSuite3* ports = nullptr;
    TestImage pixels;
    THistogramHSLB image{};
};

Document& Shared()
{
    static Document* document = new Document; // lives to the end of the process, with the host's ports
    return *document;
}

void AutoSeparateDocumentBesideQuantizer(benchmark::State& state)
{
    Document& d = Shared();
    CNewDataController controller;
    ChannelSelection rgb = EmptyChannelSelection();
    rgb.mode = 3;
    rgb.mask[kChannelListComposite] = 0x7;
    ChainHistogramRun run(d.ports, &controller, rgb, kWidth, kHeight);
    VRapport repeat{};
    repeat.offsetDen = 1;
    repeat.tileBottom = kHeight;
    repeat.tileRight = kWidth;
    run.Reader().SetRepeatInfo(repeat);
    int32_t items = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            CSeparation separation(&controller);
            AutoSeparator separator(&separation, &run, d.image, kWidth, kHeight, Names());
            benchmark::DoNotOptimize(separator.AutoSeparate(2));
            items = separation.GetCount();
        },
        [&] {
            CQuantizer quantizer(256, 8);
            benchmark::DoNotOptimize(quantizer.FeedImage(d.pixels.rect, VRect{0, 0, kHeight, kWidth}));
        });
    state.counters["items"] = items;
    CPSLayerProcs::FreeStaticTileBuffers();
}
BENCHMARK(AutoSeparateDocumentBesideQuantizer)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
