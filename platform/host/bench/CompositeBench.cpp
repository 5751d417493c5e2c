// The compositor beside libvips's vips_composite on the same three layers (8-bit RGB
// with transparency, normal blending over white), at one thread and at one per core.
// The side is TVRK_HOST_BENCH_SIDE pixels (default 512, for the smoke pass).

#include "platform/base/bench/SideBySide.h"
#include "platform/host/doc/Compositor.h"
#include "platform/host/doc/Document.h"

#include <benchmark/benchmark.h>
#include <vips/vips8>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tvrk::host;

int32_t Side()
{
    const char* s = std::getenv("TVRK_HOST_BENCH_SIDE");
    const int32_t side = s != nullptr ? int32_t(std::atoi(s)) : 512;
    if (side < 64 || side > 30000)
        throw std::invalid_argument("TVRK_HOST_BENCH_SIDE: 64 to 30000 pixels");
    return side;
}

// Three full layers: colour in flat patches and noise, transparency in ramps.
struct Layers
{
    Document doc;
    std::vector<vips::VImage> images;         // the same pixels as RGBA, bottom first
    std::vector<std::vector<uint8_t>> pixels; // what the images read

    explicit Layers(int32_t side) : doc(Document::kRGB, side, side, 8, 300)
    {
        if (vips_init("tvrk_host_bench") != 0)
            throw std::runtime_error("libvips did not start");
        images.push_back(vips::VImage::black(side, side, vips::VImage::option()->set("bands", 3))
                             .linear(1, 255)
                             .cast(VIPS_FORMAT_UCHAR)
                             .copy(vips::VImage::option()->set("interpretation",
                                                               VIPS_INTERPRETATION_sRGB))); // the white paper
        std::vector<uint8_t> samples(static_cast<size_t>(side));
        uint32_t s = 99;
        for (int k = 0; k < 3; ++k) {
            std::vector<uint8_t>& rgba = pixels.emplace_back(size_t(side) * size_t(side) * 4);
            DocLayer& l = doc.AddLayer("Layer " + std::to_string(k + 1), {0, 0, side, side});
            for (int c = 0; c < 4; ++c) {
                TiledPlane& plane = c < 3 ? l.colorPlanes[size_t(c)] : l.transparency;
                for (int32_t y = 0; y < side; ++y) {
                    for (int32_t x = 0; x < side; ++x) {
                        s = s * 1664525u + 1013904223u;
                        const bool flat = ((x / 64) + (y / 48) + k + c) % 3 != 0;
                        samples[size_t(x)] = c == 3 ? uint8_t((x + y * 3 + k * 85) & 0xFF)
                                             : flat ? uint8_t((x / 64 * 40 + c * 70) & 0xFF)
                                                    : uint8_t(s >> 24);
                        rgba[(size_t(y) * size_t(side) + size_t(x)) * 4 + size_t(c)] = samples[size_t(x)];
                    }
                    plane.WriteRow(y, 0, side, samples.data());
                }
            }
            images.push_back(
                vips::VImage::new_from_memory(rgba.data(), rgba.size(), side, side, 4, VIPS_FORMAT_UCHAR)
                    .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
        }
    }
};

Layers& Shared()
{
    static Layers layers(Side());
    return layers;
}

void BM_ComposeVsVipsComposite(benchmark::State& state)
{
    Layers& layers = Shared();
    const int threads = state.range(0) == 0 ? int(std::thread::hardware_concurrency()) : 1;
    const int32_t side = layers.doc.Width();
    std::vector<TiledPlane> planes;
    for (int c = 0; c < 3; ++c)
        planes.emplace_back(side, side, 1);
    std::vector<TiledPlane*> out{&planes[0], &planes[1], &planes[2]};
    vips_concurrency_set(threads);
    const std::vector<int> modes(3, VIPS_BLEND_MODE_OVER);
    tvrk::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(Compositor::Compose(layers.doc, out, threads)); },
        [&] {
            const vips::VImage merged = vips::VImage::composite(layers.images, modes);
            size_t size = 0;
            void* bytes = merged.write_to_memory(&size);
            benchmark::DoNotOptimize(bytes);
            g_free(bytes);
        });
    state.counters["threads"] = threads;
    state.counters["Mpx/s"] = benchmark::Counter(
        double(side) * double(side) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComposeVsVipsComposite)
    ->ArgName("all_threads")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
