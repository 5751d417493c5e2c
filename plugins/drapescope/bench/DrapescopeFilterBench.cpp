// The drape kernel over a 2000 x 2000 tile covered by one panel of 8 x 8 cells, in
// Mpixel/s of the tile: RGB and CMYK, rectangular and perspective cells, nearest and
// smooth sampling (footprints under and over 10 texture pixels), with and without
// mask and shadows planes. Beside it, what a user would reach for: libvips' mapim
// resampling the same texture through a coordinate image of the same mapping (made
// once, outside the timing), nearest and bilinear.
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/drapescope/CDrapescopeFilter.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cmath>
#include <vector>

namespace {

constexpr int32_t kSide = 2000;
constexpr int32_t kCells = 8;
constexpr int32_t kTexture = 512;

void StartVips()
{
    static const bool started = [] {
        const bool ok = VIPS_INIT("tvrk_drapescope_bench") == 0;
        vips_cache_set_max(0);
        return ok;
    }();
    (void)started;
}

struct Image
{
    Image(int32_t width, int32_t height, int32_t planes) : bytes(size_t(width) * height * planes)
    {
        rect = TImageRect{};
        rect.Bounds = VRect{0, 0, height, width};
        rect.LastChannel = int16_t(planes - 1);
        rect.ColumnStep = planes;
        rect.RowStep = width * planes;
        rect.PlaneStep = 1;
        rect.Data = bytes.data();
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t((i * 2654435761u) >> 24);
    }
    std::vector<uint8_t> bytes;
    TImageRect rect;
};

void SetRate(benchmark::State& state)
{
    state.counters["Mpixel/s"] = benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}

// Model grid over the whole tile (perspective: the right side leans in towards the
// bottom); the texture grid spans span x span texture pixels.
void BuildGrids(CDrapescopePanel& panel, bool perspective, float span)
{
    CFGridSelection& model = panel.GetModelGrid();
    CFGridSelection& texture = panel.GetTextureGrid();
    model.SetSize(kCells + 1, kCells + 1);
    texture.SetSize(kCells + 1, kCells + 1);
    for (int32_t r = 0; r <= kCells; ++r)
        for (int32_t c = 0; c <= kCells; ++c) {
            const float v = float(kSide) * r / kCells;
            const float squeeze = perspective ? 1.0f - 0.3f * float(r) / kCells : 1.0f;
            const float h = float(kSide) * c / kCells * squeeze;
            model.SetNode(r, c, PointF{v, h});
            texture.SetNode(r, c, PointF{span * r / kCells, span * c / kCells});
        }
}

// Arguments: document planes (3, 4), perspective, sampling (0 nearest, 1 smooth with
// small footprints, 2 smooth with footprints over 10 pixels), mask and shadows planes.
void BM_DrapeFilter(benchmark::State& state)
{
    const int32_t planes = int32_t(state.range(0));
    const bool perspective = state.range(1) != 0;
    const int64_t sampling = state.range(2);
    const bool planesOn = state.range(3) != 0;
    CNewDataController controller;
    CDrapescopePanel panel(&controller, 72.0);
    BuildGrids(panel, perspective, sampling == 2 ? float(kSide) * 12 : float(kSide) / 2);
    static Image texture3(kTexture, kTexture, 3);
    static Image texture4(kTexture, kTexture, 4);
    Image source(kSide, kSide, planes);
    Image destination(kSide, kSide, planes);
    Image mask(kSide, kSide, 1);
    Image shadows(kSide, kSide, 1);
    DrapescopeFilterParams params;
    params.panel = &panel;
    params.displayMode = 2;
    params.fillMode = 1;
    params.smooth = sampling != 0 ? 1 : 0;
    params.texture = planes == 3 ? &texture3.rect : &texture4.rect;
    params.textureMode = int16_t(planes);
    params.documentMode = int16_t(planes);
    params.repeat.bottom = kTexture;
    params.repeat.right = kTexture;
    params.repeat.numerator = 1;
    params.repeat.denominator = 2;
    params.mask = planesOn ? &mask.rect : nullptr;
    params.shadows = planesOn ? &shadows.rect : nullptr;
    params.shadowsIndex = planesOn ? 0 : -2;
    CDrapescopeFilter filter;
    filter.SetParameters(&params);
    const VRect area{0, 0, kSide, kSide};
    for (auto _ : state) {
        filter.FilterTile(&source.rect, &destination.rect, &area, &area);
        benchmark::ClobberMemory();
    }
    SetRate(state);
}

// libvips: the texture resampled through a coordinate image of the rectangular mapping
// (half the texture tile per output tile, wrapped into the tile).
void BM_VipsMapim(benchmark::State& state)
{
    StartVips();
    const bool bilinear = state.range(0) != 0;
    // 0: libvips' own thread pool; 1: one thread, as the kernel runs.
    vips_concurrency_set(state.range(1) == 1 ? 1 : 0);
    static Image texture(kTexture, kTexture, 3);
    std::vector<float> coordinates(size_t(kSide) * kSide * 2);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x) {
            float* p = &coordinates[(size_t(y) * kSide + x) * 2];
            p[0] = std::fmod(x * 0.5f, float(kTexture));
            p[1] = std::fmod(y * 0.5f, float(kTexture));
        }
    VipsImage* input = vips_image_new_from_memory(texture.bytes.data(), texture.bytes.size(), kTexture,
                                                  kTexture, 3, VIPS_FORMAT_UCHAR);
    VipsImage* index = vips_image_new_from_memory(coordinates.data(), coordinates.size() * sizeof(float),
                                                  kSide, kSide, 2, VIPS_FORMAT_FLOAT);
    VipsInterpolate* interpolate =
        bilinear ? vips_interpolate_bilinear_static() : vips_interpolate_nearest_static();
    for (auto _ : state) {
        VipsImage* mapped = nullptr;
        VipsImage* memory = vips_image_new_memory();
        const bool ok = vips_mapim(input, &mapped, index, "interpolate", interpolate, nullptr) == 0 &&
                        vips_image_write(mapped, memory) == 0;
        if (!ok)
            state.SkipWithError(vips_error_buffer());
        if (mapped)
            g_object_unref(mapped);
        g_object_unref(memory);
    }
    g_object_unref(index);
    g_object_unref(input);
    SetRate(state);
}

void DrapeArguments(benchmark::internal::Benchmark* b)
{
    for (int64_t planes : {3, 4})
        for (int64_t perspective : {0, 1})
            b->Args({planes, perspective, 0, 0});
    b->Args({3, 0, 1, 0});
    b->Args({3, 0, 2, 0});
    b->Args({3, 1, 1, 0});
    b->Args({3, 0, 0, 1});
    b->Args({4, 1, 1, 1});
    b->ArgNames({"planes", "perspective", "sampling", "mask"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(BM_DrapeFilter)->Apply(DrapeArguments);
BENCHMARK(BM_VipsMapim)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->ArgNames({"bilinear", "single"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
