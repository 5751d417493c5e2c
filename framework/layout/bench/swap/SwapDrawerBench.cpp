// The layer swap drawer over a one-stage gradient chain, a 1024 x 768 view at zoom 1 and
// 4: a 10-pixel scroll that reuses the old picture beside a full redraw of the same view,
// each of them beside a memcpy of the view's bytes, and the tile-by-tile render to done.
// Items are view pixels.

#include "framework/layout/CPILayerFilterDrawerSwapGW.h"
#include "framework/layout/tests/swap/GradientChain.h"
#include "libs/geometric/CheckedScaling.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/Host.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace swaptest;

constexpr VRect kDocument{0, 0, 1536, 2048};
constexpr VRect kArea{0, 0, 768, 1024};
constexpr int64_t kViewPixels = 768 * 1024;

struct Setup
{
    explicit Setup(double zoom)
        : suite(tvrk::host::suites::GetChannelPortsSuite()), chain(suite, &controller),
          drawer(suite, &display, &controller, 1), zoom(zoom)
    {
        tvrk::host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{256, 256});
        VRect zoomed = kDocument;
        ScaleRectChecked(zoomed, zoom);
        drawer.SetMapping(kDocument, zoom > 1 ? zoomed : kDocument);
        bytes.resize(size_t(kViewPixels) * 4);
        copy.resize(bytes.size());
    }
    ~Setup()
    {
        tvrk::host::ChannelPorts::ResetTestControls();
        tvrk::host::ChannelPorts::ReleaseCallPorts();
    }

    // The source at scale 1 and the view it maps onto for the view area at (100, left).
    void RequestFor(int32_t left, VRect& source, VRect& view) const
    {
        source = VRect{100, left, 100 + kArea.bottom, left + kArea.right};
        view = source;
        if (zoom > 1) {
            DivideRectOutward(source, zoom);
            view = source;
            ScaleRectChecked(view, zoom);
        }
    }

    int16_t Render(int32_t left, bool force)
    {
        VRect source{}, view{};
        RequestFor(left, source, view);
        chain.Pull(source, kDocument);
        return drawer.RenderAll(source, view, kArea, force, &chain.params);
    }

    tvrk::host::Host host;
    const PSChannelPortsSuite3* suite;
    CNewDataController controller;
    GradientChain chain;
    WritingDisplay display;
    CPILayerFilterDrawerSwapGW drawer;
    double zoom;
    std::vector<uint8_t> bytes, copy;
};

void Memcpy(Setup& s)
{
    std::memcpy(s.copy.data(), s.bytes.data(), s.bytes.size());
    benchmark::DoNotOptimize(s.copy.data());
}

void BM_ScrollReuseVersusFullRedraw(benchmark::State& state)
{
    Setup s(double(state.range(0)));
    s.Render(100, true);
    int32_t left = 100;
    tvrk::bench::SideBySide(
        state,
        [&] {
            left = left == 100 ? 110 : 100;
            s.Render(left, false);
            s.display.drawn.clear();
        },
        [&] {
            s.Render(left, true);
            s.display.drawn.clear();
        });
    state.SetItemsProcessed(state.iterations() * kViewPixels);
}
BENCHMARK(BM_ScrollReuseVersusFullRedraw)->Arg(1)->Arg(4)->UseManualTime();

// Our side beside a memcpy of the view's bytes, after a first full render.
template <class Ours> void BesideMemcpy(benchmark::State& state, Setup& s, Ours ours)
{
    s.Render(100, true);
    tvrk::bench::SideBySide(
        state,
        [&] {
            ours();
            s.display.drawn.clear();
        },
        [&] { Memcpy(s); });
    state.SetItemsProcessed(state.iterations() * kViewPixels);
}

void BM_ScrollReuseVersusMemcpy(benchmark::State& state)
{
    Setup s(double(state.range(0)));
    int32_t left = 100;
    BesideMemcpy(state, s, [&] {
        left = left == 100 ? 110 : 100;
        s.Render(left, false);
    });
}
BENCHMARK(BM_ScrollReuseVersusMemcpy)->Arg(1)->Arg(4)->UseManualTime();

void BM_FullRedrawVersusMemcpy(benchmark::State& state)
{
    Setup s(double(state.range(0)));
    BesideMemcpy(state, s, [&] { s.Render(100, true); });
}
BENCHMARK(BM_FullRedrawVersusMemcpy)->Arg(1)->Arg(4)->UseManualTime();

void BM_TiledRenderToDoneVersusMemcpy(benchmark::State& state)
{
    Setup s(double(state.range(0)));
    BesideMemcpy(state, s, [&] {
        VRect source{}, view{};
        s.RequestFor(100, source, view);
        s.drawer.BeginRender(source, view, kArea, true);
        VRect ts{}, tv{};
        bool done = false;
        while (!done && s.drawer.RenderNextPart(ts, tv, done, &s.chain.params) == 0) {
        }
    });
}
BENCHMARK(BM_TiledRenderToDoneVersusMemcpy)->Arg(1)->Arg(4)->UseManualTime();

} // namespace
