// The colour picker's field (257 x 257 in HSB, converted to RGB pixel by pixel) and
// its hue slider (257 x 25) rendered beside a memcpy of the same bytes, in pixels per
// second. The field renders again on every drag step of the picker. No global drawer
// is installed: what is measured is the painters' own work.
#include "framework/layout/CPIColorSliderSpectrumGW.h"
#include "framework/layout/CPIColorSpectrumGW.h"
#include "framework/layout/PainterParams.h"
#include "platform/base/bench/SideBySide.h"

#include <cstring>
#include <vector>

namespace {

template <class Painter, class Params>
void RenderBeside(benchmark::State& state, Painter& painter, const Params& params, int32_t width,
                  int32_t height)
{
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    const VRect rect{0, 0, height, width};
    tvrk::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(painter.Render(rect, &params, nullptr)); },
        [&] {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::ClobberMemory();
        });
    state.counters["pixels/s"] =
        benchmark::Counter(double(width) * height, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_HSBFieldRender(benchmark::State& state)
{
    CPIColorSpectrumGW painter;
    SpectrumPainterParams p;
    p.mode = 1;
    p.channels[0] = {100, kSpectrumFixed, 0, 0};
    p.channels[1] = {0, kSpectrumHorizontal, 0, 255};
    p.channels[2] = {0, kSpectrumVertical, 255, 0};
    p.channels[3] = {0, 3, 0, 0};
    RenderBeside(state, painter, p, 257, 257);
}
BENCHMARK(BM_HSBFieldRender)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HueSliderRender(benchmark::State& state)
{
    CPIColorSliderSpectrumGW painter;
    SliderPainterParams p;
    p.mode = 1;
    p.startColour[1] = p.startColour[2] = 255;
    p.endColour[0] = p.endColour[1] = p.endColour[2] = 255;
    RenderBeside(state, painter, p, 257, 25);
}
BENCHMARK(BM_HueSliderRender)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
