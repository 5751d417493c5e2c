// The filter-rectangle item rendering a chain's 1024 x 1024 RGB view into a pixel
// rectangle (the view's tiles computed once, so each iteration is the item's copy): the
// straight tiled copy beside a memcpy of the same bytes, and the converted copy (RGB to
// CMYK through the colour converter and the scratch rectangle) beside LittleCMS's
// cmsDoTransform of the same pixels. Items are pixels; ms per megapixel is the time.

#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/layout/tests/swap/FilterRectStage.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/cmm/tests/LcmsProfile.h"
#include "platform/host/Host.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstring>
#include <vector>

namespace {

using namespace swaptest;

// Times a filter-rectangle item writing a square view into planar pixel records, once with three
// planes and once with four. Setup wires the pieces together: a gradient stage feeds the chain,
// the item reads the chain, and Render wraps a destination record in a pass and returns the item's
// result code, where 0 means success. Each benchmark renders once before timing, which checks the
// wiring and leaves the tiles computed, so the timed passes measure the copy.
constexpr int32_t kSide = 1024;
constexpr int64_t kPixels = int64_t(kSide) * kSide;

struct Setup
{
    // Members are built in declaration order, not in the order of this list: host comes before the
    // suite lookup, and controller, filter, rgb, table and chain before the objects that take
    // their addresses. Moving a member can break that.
    Setup()
        : suite(tvrk::host::suites::GetChannelPortsSuite()), stage(suite, &controller, &filter),
          chain(suite, &controller, &rgb), item(&controller, nullptr, &table, &chain, 0)
    {
        // The grid is set through a static call and so outlasts this object; 256-pixel tiles cut
        // the 1024-pixel view into 4 x 4 = 16.
        tvrk::host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{256, 256});
        chain.AddStage(&stage);
        stage.width = stage.height = kSide;
        item.SetWidthPixels(72.0, kSide, 1.0);
        item.SetHeightPixels(72.0, kSide, 1.0);
        item.SetRateMode(2);
        item.SetItemDataIndex(0);
    }
    ~Setup()
    {
        // The destructor body runs before any member is destroyed, so the grid is reset and the
        // ports are released while host still exists.
        tvrk::host::ChannelPorts::ResetTestControls();
        tvrk::host::ChannelPorts::ReleaseCallPorts();
    }
    TImageRect Record(std::vector<uint8_t>& bytes, int16_t planes) const
    {
        // The vector stays with the caller, which must keep it alive for as long as the record is
        // used.
        return PlanarRecord(bytes, VRect{0, 0, kSide, kSide}, planes, 0);
    }
    int16_t Render(const TImageRect& destination, int32_t mode)
    {
        LayoutRenderPass pass;
        pass.cell[2] = pass.cell[3] = kSide;
        pass.destination = &destination;
        pass.mode = mode;
        pass.extra = 1;
        pass.profileName = "";
        return item.RenderToOutput(pass);
    }

    tvrk::host::Host host;
    const PSChannelPortsSuite3* suite;
    CNewDataController controller;
    ChannelSelection rgb = tvrk::porttest::Composite(0b111);
    GradientFilter filter;
    PictureStage stage;
    CPILayerFilterCTNR chain;
    uint64_t sources[1] = {1};
    const uint64_t* table = sources;
    CLayoutFilterRectItem item;
};

void BM_DirectTiledCopyVersusMemcpy(benchmark::State& state)
{
    Setup s;
    std::vector<uint8_t> bytes, copy(size_t(kPixels) * 3);
    const TImageRect destination = s.Record(bytes, 3);
    if (s.Render(destination, 3) != 0)
        state.SkipWithError("render failed");
    tvrk::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(s.Render(destination, 3)); },
        [&] {
            std::memcpy(copy.data(), bytes.data(), copy.size());
            benchmark::DoNotOptimize(copy.data());
        });
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_DirectTiledCopyVersusMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertedCopyVersusLittleCms(benchmark::State& state)
{
    // These three are not passed to anything below, but they must exist while the item converts;
    // declared before s, they also outlive it.
    CStPrefColorSettings settings;
    CStProfileList lists(false);
    CPSCMMConvertColor converter(nullptr);
    Setup s;
    std::vector<uint8_t> bytes;
    const TImageRect destination = s.Record(bytes, 4);
    if (s.Render(destination, 4) != 0)
        state.SkipWithError("conversion refused");
    std::vector<uint8_t> rgbBytes;
    // Renders the same view as plain RGB, so that LittleCMS starts from the pixels the item
    // converts.
    const TImageRect source = s.Record(rgbBytes, 3);
    s.stage.code = 0;
    s.Render(source, 3);
    std::vector<uint8_t> out(size_t(kPixels) * 4);
    cmsHPROFILE srgb = cmmtest::LcmsProfile("@sRGB"), cmyk = cmmtest::LcmsProfile("@EuroscaleCoated");
    // The planar formats match the records, whose planes follow one another.
    cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_RGB_8_PLANAR, cmyk, TYPE_CMYK_8_PLANAR,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION);
    tvrk::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(s.Render(destination, 4)); },
        [&] {
            // The whole image goes in as a single line, so each plane starts 1,048,576 bytes after
            // the one before it.
            cmsDoTransform(transform, rgbBytes.data(), out.data(), cmsUInt32Number(kPixels));
            benchmark::DoNotOptimize(out.data());
        });
    state.SetItemsProcessed(state.iterations() * kPixels);
    // No destructor frees these handles, so they are released by hand once the last pass is over.
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(cmyk);
}
BENCHMARK(BM_ConvertedCopyVersusLittleCms)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
