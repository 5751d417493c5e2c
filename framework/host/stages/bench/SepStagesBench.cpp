// The repeater and combination stages over the host's channel ports, in MPixel/s of the
// view they compute (counter mpixel_per_s), each beside a memcpy of the bytes the stage
// writes for the same view (counter x_anchor):
// - the repeater rendering a 4096 x 4096 RGB view from a 300 x 200 tile, edge to edge
//   and with spacing -20 blended by multiplication (through the transparency it makes);
// - the combination stage computing a 2048 x 2048 view of eight items, each with an HSL
//   separation filter, from a ten-plane analysis image, on 1, 2, 4 and 8 workers.

#include "framework/filters/StripRunners.h"
#include "framework/host/stages/CPILayerKalidor.h"
#include "framework/host/stages/CPILayerRepeater.h"
#include "framework/host/stages/bench/MemcpyAnchor.h"
#include "framework/host/stages/bench/StagePorts.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/rapport/RepeatRecords.h"
#include "platform/base/bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

uint8_t Gradient(int32_t x, int32_t y, int32_t k)
{
    return uint8_t(x * 3 + y * 5 + k * 40);
}

void MPixels(benchmark::State& state, double pixels)
{
    state.counters["mpixel_per_s"] =
        benchmark::Counter(pixels * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RepeaterProcessViewRect(benchmark::State& state)
{
    const int16_t spacing = static_cast<int16_t>(state.range(0));
    constexpr int32_t kSide = 4096;
    const VRect view{0, 0, kSide, kSide};
    StageServices s;
    const auto source = PaintedPort(s, VRect{0, 0, 200, 300}, 0b111, Gradient);
    CPILayerRepeater stage(s.suite, &s.controller);
    VRapport repeat{};
    rapport::ResetVRapport(&repeat, 300, 200, 300);
    stage.SetRepeatInfo(repeat);
    Repeat display{};
    rapport::ResetRepeat(&display, 72.0);
    display.value1 = spacing;
    display.value2 = spacing;
    display.blendMode = spacing < 0 ? FourCC("Mltp") : FourCC("Nrml");
    stage.SetRepeatDisplay(display);
    const int32_t id = stage.AddView(nullptr, -2);
    const ChannelSelection rgb = Composite(0b111);
    bool changed = false;
    if (stage.PullPixels(view, view, rgb, 3, 1.0, &rgb, 8, &changed, id) != 0) {
        state.SkipWithError("the view could not be prepared");
        return;
    }
    tvrk::bench::SideBySide(
        state,
        [&] {
            stage.SetViewRectDirty(true, id, nullptr);
            bool computed = false;
            if (stage.ProcessViewRect(source.get(), view, &rgb, &computed, nullptr, nullptr, id) != 0)
                state.SkipWithError("the render failed");
        },
        MemcpyAnchor(size_t(kSide) * kSide * 3));
    MPixels(state, double(kSide) * kSide);
}
BENCHMARK(BM_RepeaterProcessViewRect)->Arg(0)->Arg(-20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KalidorProcessViewRect(benchmark::State& state)
{
    SetStripWorkerCountForTesting(static_cast<int32_t>(state.range(0)));
    constexpr int32_t kSide = 2048;
    constexpr int32_t kItems = 8;
    const VRect view{0, 0, kSide, kSide};
    StageServices s;
    const auto source = PaintedPort(s, view, 0x3FF, Gradient);
    CSeparation separation(&s.controller);
    for (int32_t i = 0; i < kItems; ++i)
        separation.AddItem(nullptr)->AddNewFilter(CSepFilterHSL::kType);
    CPILayerKalidor stage(s.suite, &s.controller, &separation);
    const int32_t id = stage.AddView(nullptr, -2);
    const ChannelSelection analysis = Composite(0x3FF);
    bool changed = false;
    if (stage.PullPixels(view, view, analysis, 3, 1.0, &analysis, 8, &changed, id) != 0) {
        SetStripWorkerCountForTesting(0);
        state.SkipWithError("the view could not be prepared");
        return;
    }
    // The composite copy, the transparency and one plane per item.
    ComputeViewBeside(state, stage, source.get(), view, analysis, id,
                      MemcpyAnchor(size_t(kSide) * kSide * (10 + 1 + kItems)));
    SetStripWorkerCountForTesting(0);
}
BENCHMARK(BM_KalidorProcessViewRect)
    ->ArgName("workers")
    ->RangeMultiplier(2)
    ->Range(1, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
