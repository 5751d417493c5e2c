// jovColor_DoFilter over 2048 x 2048 through the C interface: an eight-channel
// coloration rendered as RGB (type 1), CMYK (type 4) and six inks (type 9), at 8 and 16
// bits. Beside it, LittleCMS converting the same number of pixels from the working
// RGB profile to the CMYK profile, which is what a caller would otherwise run.
#include "support/color/jovColorDLL.h"

#include "framework/colorfilters/tests/ColorationFixtures.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/cmm/tests/LcmsProfile.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 2048;
constexpr int kItems = 8;

// The coloration is turned into text so that the benchmark can hand it over through the C
// interface, as a caller does.
std::string ColorationXML()
{
    auto coloration = colorationtest::Coloration(kSpaceRGB);
    for (int i = 0; i < kItems; ++i) {
        // Runs from 0 to 210 over the eight items, so both it and its complement (255 down to 45)
        // fit a byte.
        const auto c = static_cast<uint8_t>(30 * i);
        coloration->AddItem(colorationtest::Item(i, "Multiply", {c, static_cast<uint8_t>(255 - c), 120}),
                            false);
    }
    std::ostringstream text;
    coloration->GetXML().SaveStream(text, 0);
    return text.str();
}

std::string SixInkScheme()
{
    return colorationtest::SchemeText(
        6, "Version=\"1\" BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"MAXINK=300;\"",
        {"C", "M", "Y", "K", "O", "G"});
}

// Describes an interleaved image without row padding. Eight channels of 2 bytes give 16 bytes per
// pixel and 32768 per row, so data must hold kSide rows of that length. The record only points at
// the buffer, which has to outlive it.
jovColor_ImageRect Rect(int channels, int bytes, void* data)
{
    jovColor_ImageRect rect;
    jovColor_InitImageRect(&rect);
    rect.width = rect.height = kSide;
    rect.bitsPerSample = static_cast<uint16_t>(8 * bytes);
    rect.samplesPerPixel = static_cast<uint16_t>(channels);
    rect.bytesPerSample = bytes;
    rect.bytesPerPixel = channels * bytes;
    rect.bytesPerRow = kSide * channels * bytes;
    rect.data = data;
    return rect;
}

void DoFilter(benchmark::State& state)
{
    const int outputType = static_cast<int>(state.range(0));
    // The argument is in bits: 8 becomes 1 byte per sample and 16 becomes 2.
    const int bytes = static_cast<int>(state.range(1)) / 8;
    const std::string xml = ColorationXML();
    NColoration* coloration = jovColor_CreateColoration("bench", 0);
    jovColor_SetColorationXMLObject(coloration, "Coloration", xml.data(), static_cast<unsigned>(xml.size()));
    const std::string schemeText = SixInkScheme();
    NInkScheme* scheme =
        jovColor_LoadInkSchemeFromStream(schemeText.data(), static_cast<unsigned>(schemeText.size()), 0);
    NColorationFilter* filter = jovColor_CreateFilter();
    // The pixel buffers and profiles are made only after this succeeds, since the output channel
    // count is asked of the prepared filter. A failure skips the run but still reaches the deletes
    // at the end.
    if (jovColor_PrepareFilter(filter, coloration, scheme, outputType, static_cast<unsigned short>(8 * bytes),
                               0, 7) != 0) {
        state.SkipWithError("set-up failed");
    } else {
        int channels = 0;
        // Asked of the filter instead of derived from the output type, so the destination is sized
        // for what will be rendered.
        jovColor_GetFilterInformation(filter, 2, &channels, 4);
        std::vector<uint8_t> source(static_cast<size_t>(kSide) * kSide * kItems * bytes);
        // The fixed seed gives the same pixels in each run, which keeps results comparable. The
        // source takes 32 MiB at 8 bits and 64 MiB at 16.
        std::mt19937 random(5);
        for (uint8_t& v : source)
            v = static_cast<uint8_t>(random());
        std::vector<uint8_t> destination(static_cast<size_t>(kSide) * kSide * channels * bytes);
        jovColor_ImageRect in = Rect(kItems, bytes, source.data());
        jovColor_ImageRect out = Rect(channels, bytes, destination.data());

        cmsHPROFILE rgb = cmmtest::LcmsProfile("@sRGB");
        cmsHPROFILE cmyk = cmmtest::LcmsProfile("@EuroscaleCoated");
        // The pixel formats follow the sample width of the filter run, so both sides work at the
        // same depth.
        cmsHTRANSFORM t = cmsCreateTransform(rgb, bytes == 1 ? TYPE_RGB_8 : TYPE_RGB_16, cmyk,
                                             bytes == 1 ? TYPE_CMYK_8 : TYPE_CMYK_16, INTENT_PERCEPTUAL, 0);
        // A flat mid-value image of three channels in, four channels out; the pixel count equals
        // that of the filter run.
        std::vector<uint8_t> anchorIn(static_cast<size_t>(kSide) * kSide * 3 * bytes, 128);
        std::vector<uint8_t> anchorOut(static_cast<size_t>(kSide) * kSide * 4 * bytes);
        tvrk::bench::SideBySide(
            state,
            [&] {
                if (jovColor_DoFilter(filter, &in, &out) != 0)
                    state.SkipWithError("render failed");
                // Keeps the compiler from dropping the rendered pixels as unused.
                benchmark::DoNotOptimize(destination.data());
            },
            [&] {
                cmsDoTransform(t, anchorIn.data(), anchorOut.data(),
                               static_cast<cmsUInt32Number>(kSide) * kSide);
                benchmark::DoNotOptimize(anchorOut.data());
            });
        // Must follow the run, when the iteration count is final. One iteration is 4.194304
        // million pixels, and kIsRate divides the total by the measured time.
        state.counters["Mpixel/s"] = benchmark::Counter(
            static_cast<double>(kSide) * kSide / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
        cmsDeleteTransform(t);
        cmsCloseProfile(rgb);
        cmsCloseProfile(cmyk);
    }
    // Stands outside the branch so that a failed set-up releases its handles too.
    jovColor_DeleteFilter(&filter);
    jovColor_DeleteInkScheme(&scheme);
    jovColor_DeleteColoration(&coloration);
}
// Three types by two depths make six runs. With manual time the library reports what is given to
// SetIterationTime; DoFilter calls it nowhere itself, so the times have to come from within
// SideBySide.
BENCHMARK(DoFilter)
    ->ArgsProduct({{1, 4, 9}, {8, 16}})
    ->ArgNames({"type", "bits"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
