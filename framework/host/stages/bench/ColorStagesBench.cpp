// The two colour stages over the host's channel ports, computing a 2048 x 2048 view on 1,
// 2, 4, 8 and 16 workers, in MPixel/s of the view (counter mpixel_per_s), each beside
// what a user would pick instead in the same run (counter x_anchor):
// - the profile conversion stage, RGB to CMYK at 8 bits through the working profiles,
//   beside LittleCMS converting the same pixels between the same profiles in one call
//   on one thread;
// - the HSLB stage, RGB to hue, saturation, lightness and brightness, beside a memcpy of
//   the four planes it writes.

#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/filters/StripRunners.h"
#include "framework/host/stages/CPILayerCConvertHSLBColorSpace.h"
#include "framework/host/stages/CPILayerConvertColorProfile.h"
#include "framework/host/stages/bench/MemcpyAnchor.h"
#include "framework/host/stages/bench/StagePorts.h"
#include "platform/cmm/tests/LcmsProfile.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kSide = 2048;

uint8_t Sample(int32_t x, int32_t y, int32_t k)
{
    return uint8_t(x * 3 + y * 5 + k * 40 + ((x * y) >> 6));
}

// With the colour converter over the colour-management library.
struct Services : StageServices
{
    CStPrefColorSettings settings;
    CStProfileList lists{false};
    CPSCMMConvertColor converter{nullptr};
};

// Computes the stage's whole view again and again on the benchmark's worker count,
// beside anchor.
template <class Anchor>
void RunStage(benchmark::State& state, Services& s, CPILayerFilterItem& stage, int32_t mode, uint64_t planes,
              Anchor anchor)
{
    SetStripWorkerCountForTesting(static_cast<int32_t>(state.range(0)));
    const VRect view{0, 0, kSide, kSide};
    const auto source = PaintedPort(s, view, 0b111, Sample);
    const ChannelSelection rgb = Composite(0b111), wanted = Composite(planes);
    const int32_t id = stage.AddView(nullptr, -2);
    bool changed = false;
    if (stage.ApplyParameters(rgb, id) != 0 ||
        stage.PullPixels(view, view, wanted, mode, 1.0, &rgb, 8, &changed, id) != 0) {
        SetStripWorkerCountForTesting(0);
        state.SkipWithError("the view could not be prepared");
        return;
    }
    ComputeViewBeside(state, stage, source.get(), view, rgb, id, anchor);
    SetStripWorkerCountForTesting(0);
}

void Workers(benchmark::internal::Benchmark* b)
{
    b->ArgName("workers");
    for (const int64_t workers : {1, 2, 4, 8, 16})
        b->Arg(workers);
}

// LittleCMS between the profiles the stage's empty names resolve to, on the same pixels
// interleaved.
struct LittleCmsAnchor
{
    LittleCmsAnchor() : from(size_t(kSide) * kSide * 3), to(size_t(kSide) * kSide * 4)
    {
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                for (int32_t k = 0; k < 3; ++k)
                    from[(size_t(y) * kSide + size_t(x)) * 3 + size_t(k)] = Sample(x, y, k);
        source = cmmtest::LcmsProfile("@sRGB");
        destination = cmmtest::LcmsProfile("@EuroscaleCoated");
        if (source && destination)
            transform = cmsCreateTransform(source, TYPE_RGB_8, destination, TYPE_CMYK_8, INTENT_PERCEPTUAL,
                                           cmsFLAGS_BLACKPOINTCOMPENSATION);
    }
    ~LittleCmsAnchor()
    {
        if (transform)
            cmsDeleteTransform(transform);
        if (source)
            cmsCloseProfile(source);
        if (destination)
            cmsCloseProfile(destination);
    }
    LittleCmsAnchor(const LittleCmsAnchor&) = delete;
    LittleCmsAnchor& operator=(const LittleCmsAnchor&) = delete;
    void operator()()
    {
        cmsDoTransform(transform, from.data(), to.data(), cmsUInt32Number(size_t(kSide) * kSide));
        benchmark::DoNotOptimize(to.data());
    }
    std::vector<uint8_t> from, to;
    cmsHPROFILE source = nullptr, destination = nullptr;
    cmsHTRANSFORM transform = nullptr;
};

void BM_ProfileStageRGBToCMYK8(benchmark::State& state)
{
    Services s;
    LittleCmsAnchor anchor;
    if (!anchor.transform) {
        state.SkipWithError("LittleCMS could not make the transform");
        return;
    }
    CPILayerConvertColorProfile stage(s.suite, &s.controller);
    stage.SetSourceColorType(0);
    stage.SetDestinationColorType(2);
    stage.SetRenderingIntent(0);
    RunStage(state, s, stage, 4, 0xF, [&anchor] { anchor(); });
}
BENCHMARK(BM_ProfileStageRGBToCMYK8)->Apply(Workers)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HSLBStage(benchmark::State& state)
{
    Services s;
    MemcpyAnchor anchor(size_t(kSide) * kSide * 4);
    CPILayerCConvertHSLBColorSpace stage(s.suite, &s.controller);
    RunStage(state, s, stage, 4, 0xF, [&anchor] { anchor(); });
}
BENCHMARK(BM_HSLBStage)->Apply(Workers)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
