// The colour-engine transforms beside LittleCMS doing the same work, so that the ratio
// reads from one run. The separation face runs the recipe engine; its benchmark stands
// with the engine's (framework/recipe/bench).

#include "platform/colorengine/chromuxCMM.h"

#include "platform/cmm/tests/LcmsProfile.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 1024, kHeight = 256;

std::vector<uint16_t> Rgb16()
{
    std::vector<uint16_t> v(static_cast<size_t>(kWidth) * kHeight * 3);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
    return v;
}

void CmxRgbToCmyk16(benchmark::State& state)
{
    const auto in = Rgb16();
    std::vector<uint16_t> out(static_cast<size_t>(kWidth) * kHeight * 4);
    // What a configuration file would say, written out once.
    char path[] = "/tmp/cmx-bench-XXXXXX";
    const int fd = mkstemp(path);
    const char text[] = "version = 1\ninput.space = RGB\ninput.bits = 16\noutput.profile = @EuroscaleCoated\n"
                        "output.bits = 16\n";
    benchmark::DoNotOptimize(write(fd, text, sizeof text - 1));
    close(fd);
    cmxTransform t = cmxCreateTransform(path, nullptr);
    unlink(path);
    if (!t) {
        state.SkipWithError(cmxGetLastError());
        return;
    }
    for (auto _ : state) {
        cmxConvertColors(t, in.data(), out.data(), kWidth, kHeight, 0, 0);
        benchmark::DoNotOptimize(out.data());
    }
    cmxCloseTransform(&t);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(CmxRgbToCmyk16);

// LittleCMS alone on the same profiles and pixels.
void LittleCmsRgbToCmyk16(benchmark::State& state)
{
    const auto in = Rgb16();
    std::vector<uint16_t> out(static_cast<size_t>(kWidth) * kHeight * 4);
    cmsHPROFILE srgb = cmmtest::LcmsProfile("@sRGB");
    cmsHPROFILE cmyk = cmmtest::LcmsProfile("@EuroscaleCoated");
    cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_16, cmyk, TYPE_CMYK_16, INTENT_PERCEPTUAL, 0);
    for (auto _ : state) {
        cmsDoTransform(t, in.data(), out.data(), static_cast<cmsUInt32Number>(kWidth) * kHeight);
        benchmark::DoNotOptimize(out.data());
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(cmyk);
    cmsCloseProfile(srgb);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(LittleCmsRgbToCmyk16);

} // namespace
