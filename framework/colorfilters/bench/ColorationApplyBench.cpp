// NColorationFilter::Apply over 2048 x 2048: a copy-source coloration whose source (three
// ProPhoto RGB channels and 8 ink channels) is converted into the coloration's sRGB
// profile row by row, then mixed with 8 channel filters; one band, and all workers
// through the kernel strip runner with one filter copy per band. Beside it, LittleCMS
// converting the same colour channels between the same profiles. The same Apply without
// items is the source conversion alone, beside the same anchor.

#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/tests/ColorationFixtures.h"
#include "framework/filters/StripRunners.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/cmm/tests/LcmsProfile.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <random>
#include <vector>

namespace {

constexpr int32_t kSide = 2048;
constexpr int kInks = 8;
constexpr int kChannels = 3 + kInks;

struct Job
{
    NColorationFilter* prepared;
    NImageDesc source;
    NImageDesc destination;
};

int32_t ApplyBand(const TImageRect*, const TImageRect*, const VRect*, const VRect* area, void* user)
{
    Job& job = *static_cast<Job*>(user);
    NImageDesc source = job.source;
    NImageDesc destination = job.destination;
    source.y = destination.y = area->top;
    source.height = destination.height = area->bottom - area->top;
    source.data = static_cast<uint8_t*>(source.data) + static_cast<size_t>(area->top) * source.rowStep;
    destination.data =
        static_cast<uint8_t*>(destination.data) + static_cast<size_t>(area->top) * destination.rowStep;
    NColorationFilter band(*job.prepared, true);
    return band.Apply(source, destination);
}

// Items: how many of the 8 ink channels the coloration mixes (none: the source
// conversion alone, the same work as the anchor's).
void RunApply(benchmark::State& state, int items)
{
    auto coloration = colorationtest::Coloration(kSpaceRGB, {{"CopySource", "Y"}, {"UseSourceProfile", "N"}});
    for (int i = 0; i < items; ++i) {
        const uint8_t c = static_cast<uint8_t>(30 * i);
        coloration->AddItem(colorationtest::Item(i, "Multiply", {c, static_cast<uint8_t>(255 - c), 120}),
                            false);
    }
    NColorationFilter filter;
    if (filter.Setup(*coloration, nullptr, kSpaceRGB, 8, 0, 0x7) != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    static std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> data(static_cast<size_t>(kSide) * kSide * kChannels);
        std::mt19937 random(3);
        for (uint8_t& v : data)
            v = static_cast<uint8_t>(random());
        return data;
    }();
    colorcmm::OwnedProfile proPhoto(jovCMM_LoadProfileFromFile("@ProPhotoRGB"));
    Job job{&filter, {}, {}};
    job.source.kind = 2;
    job.source.width = job.source.height = kSide;
    job.source.depth = 8;
    job.source.channels = kChannels;
    job.source.sampleStep = 1;
    job.source.columnStep = kChannels;
    job.source.rowStep = kSide * kChannels;
    job.source.data = pixels.data();
    job.source.space = 0;
    job.source.profile = proPhoto.Get();
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 3);
    job.destination = job.source;
    job.destination.kind = 1;
    job.destination.channels = 3;
    job.destination.columnStep = 3;
    job.destination.rowStep = kSide * 3;
    job.destination.data = out.data();

    cmsHPROFILE from = cmmtest::LcmsProfile("@ProPhotoRGB");
    cmsHPROFILE to = cmmtest::LcmsProfile("@sRGB");
    cmsHTRANSFORM t =
        cmsCreateTransform(from, COLORSPACE_SH(PT_RGB) | CHANNELS_SH(3) | BYTES_SH(1) | EXTRA_SH(kInks), to,
                           TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    std::vector<uint8_t> anchorOut(out.size());
    TImageRect rect{};
    rect.Bounds = VRect{0, 0, kSide, kSide};
    const VRect area{0, 0, kSide, kSide};
    SetStripWorkerCountForTesting(static_cast<int32_t>(state.range(0)));
    tvrk::bench::SideBySide(
        state,
        [&] {
            if (RunKernelInStrips(ApplyBand, &rect, &rect, &area, &area, &job, true) != 0)
                state.SkipWithError("apply failed");
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            cmsDoTransform(t, pixels.data(), anchorOut.data(), static_cast<cmsUInt32Number>(kSide) * kSide);
            benchmark::DoNotOptimize(anchorOut.data());
        });
    SetStripWorkerCountForTesting(0);
    state.counters["Mpixel/s"] = benchmark::Counter(
        static_cast<double>(kSide) * kSide / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
    cmsDeleteTransform(t);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
}
void ApplyWithSourceConversion(benchmark::State& state)
{
    RunApply(state, kInks);
}
BENCHMARK(ApplyWithSourceConversion)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();

void ApplySourceConversionAlone(benchmark::State& state)
{
    RunApply(state, 0);
}
BENCHMARK(ApplySourceConversionAlone)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
