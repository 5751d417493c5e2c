// Previews: the layer drawer's tiled draw of a 16,384 x 16,384 RGB layer through the host's
// scaled reads, beside libvips making the same preview of the same pixels (vips_resize with
// the nearest kernel, the host's sampling, on one thread like the drawer): a 1024 x 768
// destination at zoom 0.1 and a 4096 x 4096 region at zoom 4.0 (a 16,384 x 16,384
// destination, drawn in tiles of at most 2048 x 2048). Counter Mpixel/s is destination
// pixels per second; x_anchor is the drawer's time over libvips'. And the eyedropper's
// 10 x 10 average per mouse event, beside a memcpy of the 300 bytes it reads.
//
// The layer holds painted pixels over its top-left 4096 x 4096 and the host's fill value
// elsewhere; libvips gets the same picture (the painted block embedded in black).

#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/preview/CPIEyedropperComponent.h"
#include "framework/host/preview/CPILayerDrawer.h"
#include "framework/host/preview/CPIPixelDisplay.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/tiles/bench/BenchHost.h"
#include "libs/adm/jovADMTracker.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/suites/HostSuites.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>
#include <wx/mousestate.h>

#include <cstring>
#include <memory>
#include <vector>

AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

constexpr int32_t kLayerSide = 16384;
constexpr int32_t kPainted = 4096;

ChannelSelection Rgb()
{
    ChannelSelection s = EmptyChannelSelection();
    s.mask[kChannelListComposite] = 0b111;
    return s;
}

// The layer and the same pixels for libvips, made once.
struct Layer
{
    Layer()
    {
        BenchHost();
        const PSChannelPortsSuite3* suite = tvrk::host::suites::GetChannelPortsSuite();
        port = std::make_unique<CPILayerPort>(suite, 3, "bench", 8);
        port->SetChannels(Rgb());
        port->SetRect(VRect{0, 0, kLayerSide, kLayerSide});
        pixels.resize(size_t(kPainted) * kPainted * 3);
        std::vector<uint8_t> plane(size_t(kPainted) * kPainted);
        PIChannelPort hosts[3]{};
        int32_t count = 0, mask = -1;
        port->CollectHostPorts(Rgb(), hosts, 3, &count, &mask);
        for (int32_t k = 0; k < 3; ++k) {
            for (size_t i = 0; i < plane.size(); ++i) {
                plane[i] = uint8_t((i * 7 + size_t(k) * 85 + i / kPainted * 3) & 0xFF);
                pixels[i * 3 + size_t(k)] = plane[i];
            }
            PixelMemoryDesc d{plane.data(), kPainted * 8, 8, 0, 8};
            VRect r{0, 0, kPainted, kPainted};
            suite->WritePixelsToBaseLevel(hosts[k], &r, &d);
        }
        VipsImage* block = vips_image_new_from_memory(pixels.data(), pixels.size(), kPainted, kPainted, 3,
                                                      VIPS_FORMAT_UCHAR);
        vips_embed(block, &image, 0, 0, kLayerSide, kLayerSide, nullptr);
        g_object_unref(block);
    }
    ~Layer() { g_object_unref(image); }

    std::unique_ptr<CPILayerPort> port;
    std::vector<uint8_t> pixels;
    VipsImage* image = nullptr;
};

Layer& SharedLayer()
{
    static const bool started = [] {
        const bool ok = VIPS_INIT("tvrk_host_preview_bench") == 0;
        vips_cache_set_max(0);
        vips_concurrency_set(1);
        return ok;
    }();
    (void)started;
    static Layer layer;
    return layer;
}

// Takes each block and touches one byte per row, as a display would start to.
class SinkDisplay : public CPIPixelDisplay
{
public:
    void DisplayPixels(const TImageRect& image, int32_t, int32_t, int32_t, void*, void*) override
    {
        for (int32_t r = 0; r < image.Bounds.bottom - image.Bounds.top; ++r)
            touched += image.Data[ptrdiff_t(r) * image.RowStep];
        benchmark::DoNotOptimize(touched);
    }
    uint64_t touched = 0;
};

// libvips' preview of the same region at the same size, every pixel computed and dropped.
bool VipsPreview(VipsImage* layer, const VRect& source, const VRect& destination)
{
    VipsImage* region = nullptr;
    VipsImage* scaled = nullptr;
    double mean = 0;
    const double scale = double(destination.right - destination.left) / double(source.right - source.left);
    bool ok = vips_extract_area(layer, &region, source.left, source.top, source.right - source.left,
                                source.bottom - source.top, nullptr) == 0 &&
              vips_resize(region, &scaled, scale, "kernel", VIPS_KERNEL_NEAREST, nullptr) == 0 &&
              vips_avg(scaled, &mean, nullptr) == 0;
    benchmark::DoNotOptimize(mean);
    if (scaled)
        g_object_unref(scaled);
    if (region)
        g_object_unref(region);
    return ok;
}

void DrawPreview(benchmark::State& state, const VRect& source, const VRect& destination)
{
    Layer& layer = SharedLayer();
    CNewDataController controller;
    SinkDisplay display;
    CPILayerDrawer drawer(tvrk::host::suites::GetChannelPortsSuite(), &display, &controller);
    int16_t status = 0;
    bool vipsOk = true;
    tvrk::bench::SideBySide(
        state,
        [&] {
            status |= drawer.DrawRectTiled(layer.port.get(), Rgb(), 3, source, destination, nullptr, nullptr);
        },
        [&] { vipsOk &= VipsPreview(layer.image, source, destination); });
    if (status || !vipsOk)
        state.SkipWithError("a preview failed");
    const double pixels =
        double(destination.right - destination.left) * (destination.bottom - destination.top);
    state.counters["Mpixel/s"] =
        benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void DrawZoomOut(benchmark::State& state)
{
    // Zoom 0.1: 10,240 x 7,680 document pixels into 1024 x 768.
    DrawPreview(state, VRect{0, 0, 7680, 10240}, VRect{0, 0, 768, 1024});
}
BENCHMARK(DrawZoomOut)->UseManualTime()->Unit(benchmark::kMillisecond);

void DrawZoomIn(benchmark::State& state)
{
    DrawPreview(state, VRect{0, 0, kPainted, kPainted}, VRect{0, 0, kPainted * 4, kPainted * 4});
}
BENCHMARK(DrawZoomIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// A stage whose view is the layer, up to date everywhere.
class ReadyStage : public CPILayerFilterItem
{
public:
    ReadyStage(CNewDataController* controller, CPILayerPort* port)
        : CPILayerFilterItem(tvrk::host::suites::GetChannelPortsSuite(), controller, nullptr), m_port(port)
    {
    }
    bool ViewNeedsRect(int32_t, const VRect*) const override { return false; }
    CPILayerPort* GetViewPort(int32_t) const override { return m_port; }

private:
    CPILayerPort* m_port;
};

void EyedropperAverage(benchmark::State& state)
{
    Layer& layer = SharedLayer();
    sSPBasic = BenchHost().BasicSuite();
    CNewDataController controller;
    ReadyStage stage(&controller, layer.port.get());
    CPIEyedropperComponent eyedropper;
    eyedropper.SetStage(&stage);
    eyedropper.SetSampleSize(10);
    wxMouseState mouse;
    mouse.SetX(1000);
    mouse.SetY(1000);
    jovADMTracker tracker;
    tracker.pointSource = &mouse;
    tracker.action = kADMButtonDownAction;
    std::vector<uint8_t> from(300, 1), to(300);
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (int i = 0; i < 64; ++i) {
                uint8_t continueFlag = 0, cursorFlag = 1;
                eyedropper.Track(VPoint{0, 0}, 1.0, 0, continueFlag, cursorFlag, &tracker, nullptr, nullptr);
            }
        },
        [&] {
            for (int i = 0; i < 64; ++i) {
                std::memcpy(to.data(), from.data(), from.size());
                benchmark::ClobberMemory();
            }
        });
    state.counters["events/s"] =
        benchmark::Counter(64.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    ReleaseShellSuites();
    sSPBasic = nullptr;
}
BENCHMARK(EyedropperAverage)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
