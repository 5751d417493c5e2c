#pragma once
// What the stage benchmarks share: the services a plug-in holds from start-up, over the
// host's channel ports on their own tile grid, and a port whose composite planes hold a
// painted pattern.

#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPILayerFilter.h"
#include "framework/host/tiles/CPSChannelProcs.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/host/tiles/bench/BenchHost.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/suites/HostSuites.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

inline ChannelSelection Composite(uint64_t mask)
{
    ChannelSelection s = EmptyChannelSelection();
    s.mask[kChannelListComposite] = mask;
    return s;
}

struct StageServices
{
    StageServices() : layerProcs(&controller), channelProcs(&controller) { BenchHost(); }
    const PSChannelPortsSuite3* suite = tvrk::host::suites::GetChannelPortsSuite();
    CNewDataController controller;
    CPSLayerProcs layerProcs;
    CPSChannelProcs channelProcs;
};

// The sample of plane k at (x, y) of a painted port.
using PlaneSample = uint8_t (*)(int32_t x, int32_t y, int32_t k);

// A port of the composite planes over rect holding sample's values.
inline std::unique_ptr<CPILayerPort> PaintedPort(const StageServices& s, const VRect& rect, uint64_t planes,
                                                 PlaneSample sample)
{
    auto port = std::make_unique<CPILayerPort>(s.suite, 3, "source", 8);
    port->SetChannels(Composite(planes));
    port->SetRect(rect);
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    std::vector<uint8_t> plane(size_t(w) * size_t(h));
    int32_t k = 0;
    for (CPIChannelPort* c = port->GetColorChannels(); c;
         c = static_cast<CPIChannelPort*>(c->GetNext()), ++k) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                plane[size_t(y) * size_t(w) + size_t(x)] = sample(x, y, k);
        PixelMemoryDesc d{plane.data(), w * 8, 8, 0, 8};
        VRect r = rect;
        s.suite->WritePixelsToBaseLevel(c->GetHostPort(), &r, &d);
    }
    return port;
}

// Computes the whole view id of stage from source, every tile made dirty first, again and
// again beside anchor (SideBySide), with the view's MPixel/s as the counter mpixel_per_s.
template <class Anchor>
void ComputeViewBeside(benchmark::State& state, CPILayerFilter& stage, CPILayerPort* source,
                       const VRect& view, const ChannelSelection& defaults, int32_t id, Anchor anchor)
{
    tvrk::bench::SideBySide(
        state,
        [&] {
            stage.InvalidateViews(true, nullptr);
            bool computed = false;
            if (stage.ProcessViewRect(source, view, &defaults, &computed, nullptr, nullptr, id) != 0)
                state.SkipWithError("the render failed");
        },
        anchor);
    state.counters["mpixel_per_s"] =
        benchmark::Counter(double(view.bottom - view.top) * double(view.right - view.left) * 1e-6,
                           benchmark::Counter::kIsIterationInvariantRate);
}
