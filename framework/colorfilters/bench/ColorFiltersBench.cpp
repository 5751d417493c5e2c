// The colour sampler with 8 inks (alone or with a texture channel) in RGB methods and
// production, Lab production with its conversion, CMYK methods, one call and in bands.
// The colour expansions over 2048 x 2048 RGB beside libvips converting the same pixels
// (sRGB to Lab, sRGB to HSV), and the profile conversion RGB -> CMYK at 8 bits with 1
// and 8 bands (its conversions take turns under the filter's lock) beside LittleCMS on
// the same profiles.

#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/colorfilters/CColorSamplerIF.h"
#include "framework/colorfilters/CColorationIF.h"
#include "framework/colorfilters/CConvertColorProfileIF.h"
#include "framework/colorfilters/CConvertHSLBColorSpaceIF.h"
#include "framework/colorfilters/CConvertRGBLABHSBIF.h"
#include "framework/colorfilters/tests/FilterImages.h"
#include "framework/filters/StripRunners.h"

#include "platform/cmm/tests/LcmsProfile.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <vips/vips.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// A multiple of 16, 256 and 512, so the blocks, tiles and pattern repeats used below fill the
// image without a remainder.
constexpr int32_t kSide = 2048;
constexpr int64_t kPixels = int64_t{kSide} * kSide;

void StartVips()
{
    // The static initialiser runs once per process, however many libvips benchmarks call this
    // function. One libvips thread keeps the comparison with the single-worker filter runs even.
    static const bool started = [] {
        const bool ok = VIPS_INIT("tvrk_filters_color_bench") == 0;
        vips_cache_set_max(0); // every iteration computes
        vips_concurrency_set(1);
        return ok;
    }();
    (void)started;
}

// One noise RGB image for every run.
FilterImage& Rgb()
{
    static FilterImage image(kSide, kSide, 3);
    // The comma expression fills the image on the first call only, so later benchmarks get the
    // same pixels and pay nothing for them.
    static const bool filled = (image.Noise(7), true);
    (void)filled;
    return image;
}

// Shared body of the filter benchmarks: the destination is allocated before the timed loop and
// reused by each iteration, and one area serves both images, so source and destination must have
// the same size.
void RunFilter(benchmark::State& state, CImageFilter& filter, int32_t destinationPlanes,
               FilterImage& source = Rgb(), bool planar = false)
{
    FilterImage destination(kSide, kSide, destinationPlanes, planar);
    const VRect area = source.Area();
    // The benchmark's first argument is the number of strip workers: Arg(1) against Arg(8) shows
    // how a filter scales.
    SetStripWorkerCountForTesting(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        if (RunFilterInStrips(filter, &source.m_rect, &destination.m_rect, &area, &area) != 0)
            state.SkipWithError("filter failed");
        benchmark::DoNotOptimize(destination.m_bytes.data());
    }
    // Undoes the setting made before the loop, so that it does not carry over into the next
    // benchmark.
    SetStripWorkerCountForTesting(0);
    // Items are pixels, not samples, so rates stay comparable between filters with different plane
    // counts.
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void RGBLabHSBExpansion(benchmark::State& state)
{
    CConvertRGBLABHSBIF filter;
    RunFilter(state, filter, 10);
}
BENCHMARK(RGBLabHSBExpansion)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A design rather than noise: 300 colours in 16 x 16 blocks, as a print holds a few
// hundred colours (the bundled fabric 299).
FilterImage& Design()
{
    static FilterImage image(kSide, kSide, 3);
    static const bool filled = [] {
        uint32_t state = 12345;
        // A linear congruential generator that relies on unsigned 32-bit wrap-around. Its fixed
        // start value gives the same design in each process.
        auto next = [&state] { return state = state * 1664525u + 1013904223u; };
        uint8_t colours[300][3];
        for (auto& c : colours)
            for (uint8_t& v : c)
                v = static_cast<uint8_t>(next() >> 24);
        // There are 128 x 128 = 16,384 blocks, about 55 for each palette entry.
        for (int32_t top = 0; top < kSide; top += 16)
            for (int32_t left = 0; left < kSide; left += 16) {
                // The low bits of such a generator repeat after short periods, so 8 of them are
                // dropped before the remainder picks a colour; the palette above takes the top
                // byte for the same reason.
                const uint8_t* c = colours[(next() >> 8) % 300];
                for (int32_t row = top; row < top + 16; ++row)
                    for (int32_t column = left; column < left + 16; ++column)
                        image.SetRgb(row, column, c[0], c[1], c[2]);
            }
        return true;
    }();
    (void)filled;
    return image;
}

void RGBLabHSBExpansionDesign(benchmark::State& state)
{
    CConvertRGBLABHSBIF filter;
    RunFilter(state, filter, 10, Design());
}
BENCHMARK(RGBLabHSBExpansionDesign)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The bundled fabric's pixels repeated, as the separation run meets them: four flat areas
// of 256 x 192 in each 512 x 512, a gradient of about 300 colours along the rest.
FilterImage& Fabric()
{
    static FilterImage image(kSide, kSide, 3);
    static const bool filled = [] {
        constexpr uint8_t areas[4][3] = {{205, 38, 42}, {36, 150, 70}, {40, 66, 190}, {235, 205, 60}};
        constexpr uint8_t from[3] = {240, 225, 200}, to[3] = {70, 45, 30};
        for (int32_t row = 0; row < kSide; ++row)
            for (int32_t column = 0; column < kSide; ++column) {
                // Position inside the 512 x 512 repeat: rows 0 to 383 hold the flat areas, rows
                // 384 to 511 the gradient.
                const int32_t y = row % 512, x = column % 512;
                uint8_t rgb[3];
                // The area index adds 2 for the lower pair and 1 for the right one: y = 200, x =
                // 300 gives 3, the colour 235, 205, 60. In the gradient, adding 255 before
                // dividing by 511 rounds to nearest: red at x = 256 is (240 * 255 + 70 * 256 +
                // 255) / 511 = 155, where plain truncation would give 154.
                for (int c = 0; c < 3; ++c)
                    rgb[c] = y < 384 ? areas[(y < 192 ? 0 : 2) + (x < 256 ? 0 : 1)][c]
                                     : static_cast<uint8_t>((from[c] * (511 - x) + to[c] * x + 255) / 511);
                image.SetRgb(row, column, rgb[0], rgb[1], rgb[2]);
            }
        return true;
    }();
    (void)filled;
    return image;
}

// The same pixels in planes, as the host's tiles hold them: the layout the separation's
// analysis planes are made in.
FilterImage& Planar(FilterImage& pixels)
{
    // Planar copies are cached by the address of their source. That suits the function-static
    // images above, which live until the process ends; a temporary image could leave its address
    // behind for another one to match. The copy is also not refreshed if the source changes later.
    static std::vector<std::pair<FilterImage*, std::unique_ptr<FilterImage>>> made;
    for (auto& [from, planar] : made)
        if (from == &pixels)
            return *planar;
    auto planar = std::make_unique<FilterImage>(kSide, kSide, 3, true);
    for (int32_t row = 0; row < kSide; ++row)
        for (int32_t column = 0; column < kSide; ++column)
            planar->SetRgb(row, column, pixels.At(row, column, 0), pixels.At(row, column, 1),
                           pixels.At(row, column, 2));
    made.emplace_back(&pixels, std::move(planar));
    // The vector may move its pairs as it grows, but each image stays where its unique_ptr points,
    // so references returned earlier remain valid.
    return *made.back().second;
}

void RGBLabHSBExpansionPlanes(benchmark::State& state, FilterImage& pixels)
{
    CConvertRGBLABHSBIF filter;
    // The last argument makes the destination planar too, so both sides of the expansion use the
    // same kind of layout.
    RunFilter(state, filter, 10, Planar(pixels), true);
}
void RGBLabHSBExpansionPlanar(benchmark::State& state)
{
    RGBLabHSBExpansionPlanes(state, Rgb());
}
BENCHMARK(RGBLabHSBExpansionPlanar)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void RGBLabHSBExpansionDesignPlanar(benchmark::State& state)
{
    RGBLabHSBExpansionPlanes(state, Design());
}
BENCHMARK(RGBLabHSBExpansionDesignPlanar)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
void RGBLabHSBExpansionFabricPlanar(benchmark::State& state)
{
    RGBLabHSBExpansionPlanes(state, Fabric());
}
BENCHMARK(RGBLabHSBExpansionFabricPlanar)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each path of the expansion's rows (0 scalar, 1 SSE4.1, 2 AVX2, those this process runs)
// over the planar noise, design and fabric in tiles of 256 x 256, as the host's walk
// hands them over, on one thread.
void RGBLabHSBRowWays(benchmark::State& state)
{
    const auto paths = CConvertRGBLABHSBIF::RowPaths();
    const auto way = static_cast<size_t>(state.range(0));
    // The registered arguments name three paths, but RowPaths may list fewer on this processor.
    // The check must come before paths is indexed.
    if (way >= paths.size()) {
        state.SkipWithError("this processor has no such way");
        return;
    }
    FilterImage* images[] = {&Rgb(), &Design(), &Fabric()};
    // The second argument picks the image: 0 noise, 1 design, 2 fabric.
    FilterImage& source = Planar(*images[state.range(1)]);
    FilterImage destination(kSide, kSide, 10, true);
    CConvertRGBLABHSBIF filter;
    for (auto _ : state) {
        // Each iteration covers the image in 8 x 8 = 64 tiles and calls the filter directly,
        // without RunFilterInStrips, so the worker count plays no part here.
        for (int32_t top = 0; top < kSide; top += 256)
            for (int32_t left = 0; left < kSide; left += 256) {
                const VRect tile{top, left, top + 256, left + 256};
                if (filter.FilterTileRows(&source.m_rect, &destination.m_rect, &tile, &tile,
                                          paths[way].run) != 0)
                    state.SkipWithError("filter failed");
            }
        benchmark::DoNotOptimize(destination.m_bytes.data());
    }
    state.SetLabel(paths[way].Name());
    state.SetItemsProcessed(state.iterations() * kPixels);
}
// The product of both lists registers nine runs, one for each path and image.
BENCHMARK(RGBLabHSBRowWays)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->ArgNames({"way", "image"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The coloration preview: 8 ink planes, alternately added and multiplied, into RGB; one
// call and through the band runner.
void Coloration(benchmark::State& state)
{
    constexpr int32_t kInks = 8;
    static FilterImage inks(kSide, kSide, kInks);
    inks.Noise(11);
    // Each ink has a ramp of 256 entries of 4 bytes, hence 1024 bytes per ink.
    std::vector<uint8_t> ramps(static_cast<size_t>(kInks) * 1024);
    for (size_t i = 0; i < ramps.size(); ++i)
        ramps[i] = static_cast<uint8_t>((i * 37) >> 3);
    TColorationFilterParams params;
    params.channelCount = kInks;
    // Starting from a fixed white keeps iterations alike; with 0 each one would start from the
    // result the previous one left in the destination.
    params.fixedBase = 1;
    params.baseColor[0] = params.baseColor[1] = params.baseColor[2] = 255;
    for (int32_t k = 0; k < kInks; ++k) {
        // Even channels get 2 (add), odd ones 3 (multiply).
        params.method[k] = 2 + k % 2;
        params.opacity[k] = 230;
        params.ramp[k] = ramps.data() + 1024 * k;
    }
    CColorationIF filter;
    // The parameter block is copied but the ramp pointers are borrowed, so the ramps vector has to
    // stay alive until RunFilter returns.
    filter.SetParameters(&params);
    RunFilter(state, filter, 3, inks);
}
BENCHMARK(Coloration)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The colour sampler: 8 ink planes with alternating Add and Multiply, and when asked a
// ninth channel with a 64 x 64 texture repeated everywhere.
void Sampler(benchmark::State& state, int16_t colorSpace, int32_t productionMode, bool texture,
             uint8_t convertToLab = 0)
{
    constexpr int32_t kInks = 8;
    static FilterImage inks(kSide, kSide, kInks);
    static const bool filled = (inks.Noise(13), true);
    (void)filled;
    // Four planes: three of colour and a fourth that the texture channel names as its alpha.
    static FilterImage pattern(64, 64, 4);
    static const bool patterned = (pattern.Noise(17), true);
    (void)patterned;
    std::vector<uint8_t> ramps(static_cast<size_t>(kInks) * 1024);
    for (size_t i = 0; i < ramps.size(); ++i)
        ramps[i] = static_cast<uint8_t>((i * 41) >> 3);
    // The empty braces zero the whole block, which has no default values of its own: curves and
    // interaction tables are null, and the texture mode is 0, repeat.
    TColorSamplerParams params{};
    params.version = 2;
    params.colorSpace = colorSpace;
    params.productionMode = productionMode;
    params.channelCount = kInks + (texture ? 1 : 0);
    params.backPredominance = 200;
    params.forePredominance = 255;
    params.darkPredominance = 64;
    params.supportDensity = 255;
    // 2295 is 9 * 255, the total of nine fully inked channels, which is as many as the texture
    // runs use. Runs with eight inks can reach at most 2040.
    params.maxInk = 2295;
    params.convertToLab = convertToLab;
    for (int32_t k = 0; k < params.channelCount; ++k) {
        // Channels 0 to 7 read their own plane with methods 2 and 3 in turn. With a texture,
        // channel 8 reads plane 0 again, uses method 6, shares the ramp of ink 0 through the
        // remainder, and takes its alpha from byte 3 of the pattern.
        params.planes[k] = k < kInks ? k : 0;
        params.methods[k] = k < kInks ? 2 + k % 2 : 6;
        params.opacities[k] = 230;
        params.ramps[k] = params.rgbRamps[k] = ramps.data() + 1024 * (k % kInks);
        params.textureImages[k] = k < kInks ? nullptr : &pattern.m_rect;
        params.textureAlphaPlanes[k] = k < kInks ? -1 : 3;
    }
    CColorSamplerIF filter;
    filter.SetParameters(&params);
    // The destination needs four planes for CMYK (2) and three for RGB or Lab.
    RunFilter(state, filter, colorSpace == 2 ? 4 : 3, inks);
}

void SamplerMethodsRGB(benchmark::State& state)
{
    Sampler(state, 0, 0, false);
}
BENCHMARK(SamplerMethodsRGB)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void SamplerProductionRGB(benchmark::State& state)
{
    Sampler(state, 0, 1, false);
}
BENCHMARK(SamplerProductionRGB)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void SamplerMethodsRGBTexture(benchmark::State& state)
{
    Sampler(state, 0, 0, true);
}
BENCHMARK(SamplerMethodsRGBTexture)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void SamplerProductionRGBTexture(benchmark::State& state)
{
    Sampler(state, 0, 1, true);
}
BENCHMARK(SamplerProductionRGBTexture)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void SamplerProductionLabConverted(benchmark::State& state)
{
    // These objects live until the run returns. The other sampler benchmarks leave convertToLab at
    // 0 and do not create them.
    CStPrefColorSettings settings;
    CStProfileList lists(false);
    CPSCMMConvertColor converter(nullptr);
    Sampler(state, 3, 1, false, 1);
}
BENCHMARK(SamplerProductionLabConverted)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void SamplerMethodsCMYK(benchmark::State& state)
{
    Sampler(state, 2, 0, false);
}
BENCHMARK(SamplerMethodsCMYK)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void HSLBExpansion(benchmark::State& state)
{
    CConvertHSLBColorSpaceIF filter;
    RunFilter(state, filter, 4);
}
BENCHMARK(HSLBExpansion)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// libvips, one thread, on the same bytes.
void VipsConvert(benchmark::State& state, VipsInterpretation to, FilterImage& source = Rgb())
{
    StartVips();
    // libvips wraps these bytes without copying them, so the source must outlive the image. It
    // must also be interleaved, because libvips reads three bands per pixel; the Planar copies
    // would not do.
    VipsImage* raw = vips_image_new_from_memory(source.m_bytes.data(), source.m_bytes.size(), kSide, kSide, 3,
                                                VIPS_FORMAT_UCHAR);
    VipsImage* rgb = nullptr;
    // Pixels taken from raw memory carry no sRGB tag. The copy sets it, so that vips_colourspace
    // knows which space it starts from.
    vips_copy(raw, &rgb, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        VipsImage* memory = vips_image_new_memory();
        // vips_colourspace only builds a lazy pipeline. Writing it into a memory image makes
        // libvips compute the pixels, so without that step the loop would time next to nothing.
        if (vips_colourspace(rgb, &out, to, nullptr) != 0 || vips_image_write(out, memory) != 0)
            state.SkipWithError(vips_error_buffer());
        // A failed conversion can leave out null, and g_object_unref does not accept null.
        if (out)
            g_object_unref(out);
        g_object_unref(memory);
    }
    g_object_unref(rgb);
    g_object_unref(raw);
    state.SetItemsProcessed(state.iterations() * kPixels);
}

void VipsSRGBToLab(benchmark::State& state)
{
    VipsConvert(state, VIPS_INTERPRETATION_LAB);
}
BENCHMARK(VipsSRGBToLab)->Unit(benchmark::kMillisecond)->UseRealTime();

void VipsSRGBToLabDesign(benchmark::State& state)
{
    VipsConvert(state, VIPS_INTERPRETATION_LAB, Design());
}
BENCHMARK(VipsSRGBToLabDesign)->Unit(benchmark::kMillisecond)->UseRealTime();

void VipsSRGBToLabFabric(benchmark::State& state)
{
    VipsConvert(state, VIPS_INTERPRETATION_LAB, Fabric());
}
BENCHMARK(VipsSRGBToLabFabric)->Unit(benchmark::kMillisecond)->UseRealTime();

void VipsSRGBToHSV(benchmark::State& state)
{
    VipsConvert(state, VIPS_INTERPRETATION_HSV);
}
BENCHMARK(VipsSRGBToHSV)->Unit(benchmark::kMillisecond)->UseRealTime();

void ProfileRGBToCMYK8(benchmark::State& state)
{
    CStPrefColorSettings settings;
    CStProfileList lists(false);
    CPSCMMConvertColor converter(nullptr);
    CConvertColorProfileIF filter;
    CConvertColorProfileIF::Parameters p;
    // Space codes 0 and 2 stand for RGB and CMYK, which is why the destination below has four
    // planes. Intent 0 equals LittleCMS's INTENT_PERCEPTUAL, the intent of the comparison run.
    p.m_sourceSpace = 0;
    p.m_destinationSpace = 2;
    p.m_intent = 0;
    filter.SetParameters(&p);
    RunFilter(state, filter, 4);
}
BENCHMARK(ProfileRGBToCMYK8)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void LittleCmsRGBToCMYK8(benchmark::State& state)
{
    cmsHPROFILE s = cmmtest::LcmsProfile("@sRGB"), c = cmmtest::LcmsProfile("@EuroscaleCoated");
    // The transform is built once, outside the timed loop, so only the pixel conversion is
    // measured.
    cmsHTRANSFORM t =
        cmsCreateTransform(s, TYPE_RGB_8, c, TYPE_CMYK_8, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION);
    FilterImage& source = Rgb();
    std::vector<uint8_t> out(static_cast<size_t>(kPixels) * 4);
    for (auto _ : state) {
        // The image goes through in one call as a single run of 2048 * 2048 pixels, which requires
        // rows that follow one another without padding. LittleCMS works on the calling thread
        // here, so the one-worker filter run is the direct counterpart.
        cmsDoTransform(t, source.m_bytes.data(), out.data(), static_cast<cmsUInt32Number>(kPixels));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
    cmsDeleteTransform(t);
    cmsCloseProfile(s);
    cmsCloseProfile(c);
}
BENCHMARK(LittleCmsRGBToCMYK8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
