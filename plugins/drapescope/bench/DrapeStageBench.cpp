// The drape stage rendering the whole model: a 6000 x 4000 RGB document read through the
// channel-pixels helper, six colour-filled panels drawn over it, at display scale 1.0 (a
// simulation) and 0.25 (a preview), in ms per full render; beside libvips' vips_mapim
// resampling an image of the same area through a coordinate image (made once).
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "plugins/drapescope/CPILayerDrapescope.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <memory>
#include <vector>

// The bench drives the stages directly, so there is no plug-in object to create.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

constexpr int32_t kWidth = 6000;
constexpr int32_t kHeight = 4000;

struct Shared
{
    // The order matters: the document needs the host, and sSPBasic has to point at the host's
    // suite before the channel ports are acquired through it.
    Shared()
    {
        host = std::make_unique<tvrk::host::Host>();
        host->Modules().LoadModule(PIXLANE_MODULE);
        host->NewDocument(tvrk::host::Document::kRGB, kWidth, kHeight, 8, 150.0, "bench");
        sSPBasic = host->BasicSuite();
        auto& channels = host->TargetDocument()->doc->MutableChannels();
        for (int32_t y = 0; y < kHeight; y += 1)
            for (int32_t x = 0; x < kWidth; x += 1)
                for (int32_t k = 0; k < 3; ++k)
                    channels[size_t(k)].plane.Set(x, y, uint8_t((x + y * 3 + k * 50) & 0xFF));
        const void* suite = nullptr;
        sSPBasic->AcquireSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion, &suite);
        ports = static_cast<const PSChannelPortsSuite3*>(suite);
        model = std::make_unique<CDrapescopeData>(&controller, kWidth, kHeight, 150.0);
        // Six panels of 3 x 2 cells in a grid of two rows of three.
        for (int32_t i = 0; i < 6; ++i) {
            // For i = 4 this gives row 1, column 1: top 2100 and left 2100, with bottom and right
            // both 3900. Each panel is thus 1800 x 1800, with 200 pixels between neighbours and
            // 100 at the document's edges.
            const int32_t top = (i / 3) * kHeight / 2 + 100, left = (i % 3) * kWidth / 3 + 100;
            CDrapescopePanel* panel =
                model->AddPanelWithRect(VRect{top, left, top + kHeight / 2 - 200, left + kWidth / 3 - 200});
            panel->SetFillMode(2);
            // The factor 40 keeps both ramps within a byte: the last panel, i = 5, gets 200 and
            // 55.
            const uint8_t colour[4] = {uint8_t(40 * i), 120, uint8_t(255 - 40 * i), 255};
            panel->SetColor(colour, 0);
            panel->SetTextureResolution(150, false);
            panel->SetShadowsName("ShadowsImage");
            panel->SetShadowsIndex(-1);
        }
    }
    std::unique_ptr<tvrk::host::Host> host;
    const PSChannelPortsSuite3* ports = nullptr;
    // Declared before the model, which is given its address, so it is constructed first and would
    // be destroyed last.
    CNewDataController controller;
    std::unique_ptr<CDrapescopeData> model;
};

Shared& Document()
{
    // Built on the first call only, so both scales render the same document and model, and the
    // costly set-up stays outside the timed part.
    static Shared* shared = new Shared; // lives to the end of the process, with the host's ports
    return *shared;
}

void StartVips()
{
    static const bool started = [] {
        const bool ok = VIPS_INIT("tvrk_drapescope_stage_bench") == 0;
        // With the operation cache on, repeating vips_mapim on the same inputs could return an
        // earlier result and the timing would measure nothing.
        vips_cache_set_max(0);
        return ok;
    }();
    (void)started;
}

void BM_DrapeStageBesideMapim(benchmark::State& state)
{
    Shared& d = Document();
    StartVips();
    // The argument is a percentage: 25 gives scale 0.25 and a rendered area of 1500 x 1000.
    const double scale = double(state.range(0)) / 100.0;
    const int32_t width = int32_t(kWidth * scale), height = int32_t(kHeight * scale);
    ChannelSelection rgb = EmptyChannelSelection();
    rgb.mode = 3;
    rgb.mask[kChannelListComposite] = 0x7;
    CPILayerFilterCTNR chain(d.ports, &d.controller, &rgb);
    CPILayerReader reader(d.ports, &d.controller);
    VRapport repeat{};
    repeat.offsetDen = 1;
    // The repeat tile is as large as the document.
    repeat.tileBottom = kHeight;
    repeat.tileRight = kWidth;
    reader.SetRepeatInfo(repeat);
    CPILayerDrapescope drape(d.ports, &d.controller, 3, 150.0, {"Red", "Green", "Blue"});
    drape.SetUserData(d.model.get());
    drape.SetDisplay(2, 0);
    // AddStage returns the index that is then activated. The reader goes in first so that the
    // drape stage draws over the pixels it has read.
    chain.SetStageActiveAt(true, chain.AddStage(&reader));
    chain.SetStageActiveAt(true, chain.AddStage(&drape));

    // The anchor: an image of the rendered area resampled through a coordinate image.
    std::vector<uint8_t> image(size_t(width) * height * 3, 128);
    std::vector<float> coordinates(size_t(width) * height * 2);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Two floats per pixel, x then y. Every pixel maps to itself, so the output equals the
            // input but each lookup is still made.
            float* p = &coordinates[(size_t(y) * width + x) * 2];
            p[0] = float(x);
            p[1] = float(y);
        }
    // libvips does not copy memory passed this way, so image and coordinates must outlive input
    // and index; both are released below before the vectors go out of scope.
    VipsImage* input =
        vips_image_new_from_memory(image.data(), image.size(), width, height, 3, VIPS_FORMAT_UCHAR);
    VipsImage* index = vips_image_new_from_memory(coordinates.data(), coordinates.size() * sizeof(float),
                                                  width, height, 2, VIPS_FORMAT_FLOAT);
    // In scaled pixels, so it shrinks along with scale.
    const VRect whole{0, 0, height, width};
    tvrk::bench::SideBySide(
        state,
        [&] {
            // A new view per render, deleted at the end, so no run starts from the view of the one
            // before. The pull has to succeed before the rectangle is processed, and SkipWithError
            // does not leave the lambda, so DeleteView is reached after a failure too.
            const int32_t view = chain.AddView(nullptr, -2);
            bool changed = false, computed = false;
            if (chain.PullPixels(whole, whole, rgb, 3, scale, &rgb, 8, &changed, view) != 0 ||
                chain.ProcessViewRect(nullptr, whole, &rgb, &computed, nullptr, nullptr, view) != 0)
                state.SkipWithError("render failed");
            chain.DeleteView(view);
        },
        [&] {
            // vips_mapim only sets up the operation; the pixels are computed when vips_image_write
            // pulls them into memory, so both calls belong in the timed part. On failure mapped
            // can still be null, hence the test before its release.
            VipsImage* mapped = nullptr;
            VipsImage* memory = vips_image_new_memory();
            if (vips_mapim(input, &mapped, index, "interpolate", vips_interpolate_nearest_static(),
                           nullptr) != 0 ||
                vips_image_write(mapped, memory) != 0)
                state.SkipWithError(vips_error_buffer());
            if (mapped)
                g_object_unref(mapped);
            g_object_unref(memory);
        });
    g_object_unref(index);
    g_object_unref(input);
    // Runs once per scale, after both sides have been timed, so the release counts towards
    // neither.
    CPSLayerProcs::FreeStaticTileBuffers();
}

} // namespace

// With UseManualTime the reported time is what is set on the state for each iteration; this
// function sets none itself, so SideBySide has to. The iteration count is fixed at three.
BENCHMARK(BM_DrapeStageBesideMapim)
    ->Arg(100)
    ->Arg(25)
    ->ArgName("scale_percent")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
