// The coloration's per-pixel hot paths, in ns per pixel (counter ns_per_pixel):
// - the six texture kernels over 2048 x 2048 pixels, pixel by pixel and a row at a time, each sampling a 300
// x 200 texture
//   of four planes repeated as a brick shifted by a third, everywhere ("Infinite"),
//   beside a memcpy of the destination's bytes;
// - the coloration stage's tile render at 16 bits in RGB, Lab and CMYK over 512 x 512
//   pixels: the coloration filter, then one colour-management call per row into the
//   host's stored form, beside LittleCMS converting as many 16-bit RGB pixels.
// BM_HostFormConversion16 times that conversion alone, so its share can be read;
// BM_HostFormConversion8 the 8-bit CMYK one beside LittleCMS recoding the same pixels.

#include "framework/colorfilters/ColorationMixKernels.h"
#include "framework/colorfilters/NColorationFilter.h"
#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/host/stages/TextureKernels.h"
#include "framework/host/stages/TextureSlot.h"
#include "framework/host/stages/bench/MemcpyAnchor.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/cmm/jovCMM.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <vips/vips.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kSide = 2048;
constexpr int32_t kTextureWidth = 300;
constexpr int32_t kTextureHeight = 200;

void PerPixel(benchmark::State& state, double pixels)
{
    state.counters["ns_per_pixel"] = benchmark::Counter(
        pixels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct Kernel
{
    int32_t space, depth;
};
constexpr Kernel kKernels[] = {{1, 8}, {3, 8}, {4, 8}, {1, 16}, {3, 16}, {4, 16}};

// The texture of four planes in bytes, and its slot repeating it as a brick (rows
// shifted sideways by a third), everywhere, at opacity 200.
std::unique_ptr<TextureSlot> BrickTexture(std::vector<uint8_t>& texture)
{
    texture.resize(size_t(kTextureWidth) * kTextureHeight * 4);
    for (size_t i = 0; i < texture.size(); ++i)
        texture[i] = uint8_t(i * 7 + i / 300);
    auto slot = std::make_unique<TextureSlot>();
    TImageRect& t = slot->texture;
    t.Kind = 3;
    t.Depth = 8;
    t.Bounds = VRect{0, 0, kTextureHeight, kTextureWidth};
    t.LastChannel = 3;
    t.ColumnStep = 1;
    t.RowStep = kTextureWidth;
    t.PlaneStep = kTextureWidth * kTextureHeight;
    t.Data = texture.data();
    slot->repeat.tileType = 1;
    slot->repeat.offsetNum = 1;
    slot->repeat.offsetDen = 3;
    slot->repeat.tileBottom = kTextureHeight;
    slot->repeat.tileRight = kTextureWidth;
    slot->repeatMode = 0;
    slot->opacity = 200;
    slot->sampler.Init(&slot->texture, &slot->repeat);
    return slot;
}

void BM_TextureKernel(benchmark::State& state)
{
    const Kernel k = kKernels[state.range(0)];
    const int32_t planes = k.space == 4 ? 4 : 3;
    const int32_t bytes = k.depth / 8;
    std::vector<uint8_t> texture;
    const std::unique_ptr<TextureSlot> slot = BrickTexture(texture);
    const MixKernelOp kernel = SelectTextureKernel(k.space, k.depth);
    // Planar destination, one plane after the other.
    const size_t planeBytes = size_t(kSide) * kSide * size_t(bytes);
    std::vector<uint8_t> image(planeBytes * size_t(planes), 0x40);
    MemcpyAnchor anchor(image.size());
    MixState mix;
    mix.productionMode = 1;
    int32_t predominant[16] = {};
    const void* background = nullptr;
    const uint32_t coverage = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (int32_t y = 0; y < kSide; ++y)
                for (int32_t x = 0; x < kSide; ++x) {
                    uint32_t level = uint32_t(x + y) % 255u;
                    kernel(&level, &coverage, image.data() + (size_t(y) * kSide + size_t(x)) * size_t(bytes),
                           int32_t(planeBytes), predominant, &mix, 1.0, 0, slot.get(), &background, x, y);
                }
            benchmark::DoNotOptimize(image.data());
        },
        anchor);
    PerPixel(state, double(kSide) * kSide);
}
BENCHMARK(BM_TextureKernel)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same six kernels a row at a time, as the mixer runs them: the row form walks the
// repeat once per run. Beside a memcpy of the destination (x_anchor) and libvips sampling
// the same texture at the same 2048 x 2048 positions of the shifted repeat (vips_mapim,
// nearest, its coordinate image made once) into memory (x_vips).
void BM_TextureKernelRows(benchmark::State& state)
{
    const Kernel k = kKernels[state.range(0)];
    const int32_t planes = k.space == 4 ? 4 : 3;
    const int32_t bytes = k.depth / 8;
    std::vector<uint8_t> texture;
    const std::unique_ptr<TextureSlot> slot = BrickTexture(texture);
    const MixRowKernelOp kernel = SelectTextureRowKernel(k.space, k.depth);
    const size_t planeBytes = size_t(kSide) * kSide * size_t(bytes);
    std::vector<uint8_t> image(planeBytes * size_t(planes), 0x40);
    MemcpyAnchor anchor(image.size());
    std::vector<colorationmix::Working> run(kSide);
    for (colorationmix::Working& w : run)
        w.state.productionMode = 1;

    // libvips: the texture interleaved, and where each destination pixel samples it.
    std::vector<uint8_t> interleaved(texture.size());
    for (size_t i = 0; i < size_t(kTextureWidth) * kTextureHeight; ++i)
        for (size_t c = 0; c < 4; ++c)
            interleaved[i * 4 + c] = texture[c * size_t(kTextureWidth) * kTextureHeight + i];
    std::vector<float> where(size_t(kSide) * kSide * 2);
    for (int32_t y = 0; y < kSide; ++y) {
        const uint8_t* row[kSide];
        slot->sampler.SampleRow(0, y, kSide, 0, 0, 0, row);
        for (int32_t x = 0; x < kSide; ++x) {
            const ptrdiff_t at = row[x] - texture.data();
            where[(size_t(y) * kSide + size_t(x)) * 2] = float(at % kTextureWidth);
            where[(size_t(y) * kSide + size_t(x)) * 2 + 1] = float(at / kTextureWidth);
        }
    }
    static const bool started = [] {
        const bool ok = VIPS_INIT("tvrk_host_stages_bench") == 0;
        vips_cache_set_max(0);
        vips_concurrency_set(1);
        return ok;
    }();
    VipsImage* source = vips_image_new_from_memory(interleaved.data(), interleaved.size(), kTextureWidth,
                                                   kTextureHeight, 4, VIPS_FORMAT_UCHAR);
    VipsImage* index = vips_image_new_from_memory(where.data(), where.size() * sizeof(float), kSide, kSide, 2,
                                                  VIPS_FORMAT_FLOAT);
    VipsInterpolate* nearest = vips_interpolate_nearest_static();
    bool vipsOk = started && source && index;
    const auto vipsSample = [&] {
        VipsImage* sampled = nullptr;
        if (vips_mapim(source, &sampled, index, "interpolate", nearest, nullptr) != 0) {
            vipsOk = false;
            return;
        }
        size_t size = 0;
        void* pixels = vips_image_write_to_memory(sampled, &size);
        vipsOk &= pixels != nullptr;
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
        g_object_unref(sampled);
    };

    using Clock = std::chrono::steady_clock;
    double ours = 0, copy = 0, vips = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int32_t y = 0; y < kSide; ++y) {
            for (int32_t x = 0; x < kSide; ++x)
                run[size_t(x)].level = uint32_t(x + y) % 255u;
            kernel(run.data(), kSide, image.data() + size_t(y) * kSide * size_t(bytes), bytes,
                   int32_t(planeBytes), slot.get(), 0, y);
        }
        benchmark::DoNotOptimize(image.data());
        const auto middle = Clock::now();
        anchor();
        const auto copied = Clock::now();
        vipsSample();
        const auto end = Clock::now();
        const double own = std::chrono::duration<double>(middle - start).count();
        ours += own;
        copy += std::chrono::duration<double>(copied - middle).count();
        vips += std::chrono::duration<double>(end - copied).count();
        state.SetIterationTime(own);
    }
    if (index)
        g_object_unref(index);
    if (source)
        g_object_unref(source);
    if (!vipsOk)
        state.SkipWithError("libvips failed");
    state.counters["x_anchor"] = copy > 0 ? ours / copy : 0;
    state.counters["x_vips"] = vips > 0 ? ours / vips : 0;
    PerPixel(state, double(kSide) * kSide);
}
BENCHMARK(BM_TextureKernelRows)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int32_t kTile = 512;

void BM_ColorationTile16(benchmark::State& state)
{
    const int32_t space = int32_t(state.range(0));
    const int32_t planes = space == kSpaceCMYK ? 4 : 3;
    auto coloration = std::make_unique<NColoration>(space, NString(""), space, nullptr);
    const uint8_t black[4] = {0, 128, 128, 255};
    const uint8_t rgbBlack[4] = {0, 0, 0, 0};
    for (int channel = 0; channel < 3; ++channel) {
        auto* item = new NColorationItem(space, nullptr);
        item->SetString("ChannelNo", NString(std::to_string(channel)));
        item->SetCString("Method", "Multiply");
        item->SetGradient(NGradient(256,
                                    NColor(space, ChannelCountOfSpace(space),
                                           space == kSpaceLab   ? black
                                           : space == kSpaceRGB ? rgbBlack
                                                                : black),
                                    false, nullptr));
        coloration->AddItem(item, false);
    }
    NColorationFilter filter;
    if (filter.Setup(*coloration, nullptr, space, 16, 0, 1) != 0) {
        state.SkipWithError("coloration set-up failed");
        return;
    }
    // Interleaved tiles as the layer transfer hands them: three ink channels in, the
    // coloration's planes out.
    std::vector<uint16_t> inks(size_t(kTile) * kTile * 3), out(size_t(kTile) * kTile * size_t(planes));
    // The render scales its source in place: each pass starts from these samples again.
    std::vector<uint16_t> pristine(inks.size());
    for (size_t i = 0; i < pristine.size(); ++i)
        pristine[i] = uint16_t((i * 131) % 32769);
    auto describe = [](TImageRect& r, void* data, int32_t channels) {
        r = TImageRect{};
        r.Kind = 3;
        r.Depth = 16;
        r.Bounds = VRect{0, 0, kTile, kTile};
        r.LastChannel = int16_t(channels - 1);
        r.ColumnStep = 2 * channels;
        r.RowStep = 2 * channels * kTile;
        r.PlaneStep = 2;
        r.Data = static_cast<uint8_t*>(data);
    };
    TImageRect source{}, destination{};
    describe(source, inks.data(), 3);
    describe(destination, out.data(), planes);
    CPILayerNColoration::TileContext context;
    context.filter = &filter;

    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_RGB_16, srgb, TYPE_RGB_16, INTENT_PERCEPTUAL, 0);
    std::vector<uint16_t> from(size_t(kTile) * kTile * 3), to(from.size());
    for (size_t i = 0; i < from.size(); ++i)
        from[i] = uint16_t(i * 97);
    tvrk::bench::SideBySide(
        state,
        [&] {
            std::memcpy(inks.data(), pristine.data(), inks.size() * sizeof(uint16_t));
            benchmark::DoNotOptimize(
                CPILayerNColoration::RenderTile(&source, &destination, nullptr, nullptr, &context));
        },
        [&] {
            cmsDoTransform(transform, from.data(), to.data(), cmsUInt32Number(kTile * kTile));
            benchmark::DoNotOptimize(to.data());
        });
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    PerPixel(state, double(kTile) * kTile);
}
BENCHMARK(BM_ColorationTile16)
    ->Arg(kSpaceRGB)
    ->Arg(kSpaceLab)
    ->Arg(kSpaceCMYK)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The host-form conversion alone, as the tile render makes it (16-bit samples into the
// host's form, one library call per row of width pixels, as many rows as make 512 x 512
// pixels, after a tile of whole rows), beside LittleCMS converting as many 16-bit RGB
// pixels in one call: its share of BM_ColorationTile16.
void HostFormRows(benchmark::State& state, int from, int to, size_t samples, size_t width)
{
    const size_t row = width * samples;
    const size_t rows = size_t(kTile) * kTile / width;
    std::vector<uint16_t> pixels(row * rows), out(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint16_t(i * 97);
    jovCMM_ConvertPS(pixels.data(), from, out.data(), to, kTile);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(srgb, TYPE_RGB_16, srgb, TYPE_RGB_16, INTENT_PERCEPTUAL, 0);
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (size_t i = 0; i < pixels.size(); i += row)
                jovCMM_ConvertPS(&pixels[i], from, &out[i], to, int(width));
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            cmsDoTransform(transform, pixels.data(), out.data(), cmsUInt32Number(rows * width));
            benchmark::DoNotOptimize(out.data());
        });
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    PerPixel(state, double(rows * width));
}

// RGB, Lab or CMYK in rows of a whole tile.
void BM_HostFormConversion16(benchmark::State& state)
{
    const int32_t space = int32_t(state.range(0));
    HostFormRows(state,
                 space == kSpaceLab    ? 27
                 : space == kSpaceCMYK ? 12
                                       : 9,
                 space == kSpaceLab    ? 41
                 : space == kSpaceCMYK ? 40
                                       : 39,
                 space == kSpaceCMYK ? 4 : 3, kTile);
}
BENCHMARK(BM_HostFormConversion16)
    ->Arg(kSpaceRGB)
    ->Arg(kSpaceLab)
    ->Arg(kSpaceCMYK)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// CMYK in rows of 136 pixels, as a tile in a document's last column (5,000 pixels wide in
// tiles of 256) hands them.
void BM_HostFormConversion16Narrow(benchmark::State& state)
{
    HostFormRows(state, 12, 40, 4, 136);
}
BENCHMARK(BM_HostFormConversion16Narrow)->UseManualTime()->Unit(benchmark::kMillisecond);

// The 8-bit CMYK host-form conversion (into the host's stored 255 - ink) as the tile render
// makes it, one library call per row, beside LittleCMS recoding the same pixels into its
// reversed CMYK layout in one call (a transform that only changes the layout).
void BM_HostFormConversion8(benchmark::State& state)
{
    const size_t row = size_t(kTile) * 4;
    std::vector<uint8_t> pixels(row * kTile), out(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t((i * 97) >> 3);
    cmsHPROFILE link = cmsCreateInkLimitingDeviceLink(cmsSigCmykData, 400);
    cmsHTRANSFORM transform = cmsCreateTransform(link, TYPE_CMYK_8, nullptr, TYPE_CMYK_8_REV,
                                                 INTENT_PERCEPTUAL, cmsFLAGS_NULLTRANSFORM);
    if (!transform) {
        state.SkipWithError("LittleCMS made no transform");
        cmsCloseProfile(link);
        return;
    }
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (size_t i = 0; i < pixels.size(); i += row)
                jovCMM_ConvertPS(&pixels[i], 11, &out[i], 42, kTile);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            cmsDoTransform(transform, pixels.data(), out.data(), cmsUInt32Number(kTile * kTile));
            benchmark::DoNotOptimize(out.data());
        });
    cmsDeleteTransform(transform);
    cmsCloseProfile(link);
    PerPixel(state, double(kTile) * kTile);
}
BENCHMARK(BM_HostFormConversion8)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
