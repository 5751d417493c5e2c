// The compositor beside libvips's vips_composite on the same three layers (8-bit RGB
// with transparency, normal blending over white), at one thread and at one per core.
// The side is TVRK_HOST_BENCH_SIDE pixels (default 512, for the smoke pass).

#include "platform/base/bench/SideBySide.h"
#include "platform/host/bench/BenchDocuments.h"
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

// Composes one stack of painted layers two ways, with the host's compositor and with libvips, and
// reports the time of each. The stack is built once and shared by both thread settings, holding
// the layers as a host document and as libvips images over the same pixels. Each run then picks a
// thread count, applies it to both sides and hands the two bodies to the side-by-side timer.
struct Layers
{
    Document doc;
    std::vector<vips::VImage> images;         // the same pixels as RGBA, bottom first
    std::vector<std::vector<uint8_t>> pixels; // what the images read

    explicit Layers(int32_t side) : doc(Document::kRGB, side, side, 8, 300)
    {
        if (vips_init("tvrk_host_bench") != 0)
            throw std::runtime_error("libvips did not start");
        // Black plus 255 gives white. The linear step yields floats, hence the cast back to 8 bits
        // to match the layers.
        images.push_back(vips::VImage::black(side, side, vips::VImage::option()->set("bands", 3))
                             .linear(1, 255)
                             .cast(VIPS_FORMAT_UCHAR)
                             .copy(vips::VImage::option()->set("interpretation",
                                                               VIPS_INTERPRETATION_sRGB))); // the white paper
        bench::AddPaintedLayers(doc, 3, &pixels);
        // The images borrow these buffers without copying, so pixels must not be resized or
        // changed while they are in use.
        for (std::vector<uint8_t>& rgba : pixels)
            images.push_back(
                vips::VImage::new_from_memory(rgba.data(), rgba.size(), side, side, 4, VIPS_FORMAT_UCHAR)
                    .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
    }
};

Layers& Shared()
{
    static Layers layers(bench::Side());
    return layers;
}

void BM_ComposeVsVipsComposite(benchmark::State& state)
{
    Layers& layers = Shared();
    // Argument 0 means one thread; anything else means one per hardware thread.
    const int threads = state.range(0) != 0 ? int(std::thread::hardware_concurrency()) : 1;
    const int32_t side = layers.doc.Width();
    std::vector<TiledPlane> planes;
    for (int c = 0; c < 3; ++c)
        planes.emplace_back(side, side, 1);
    // Pointers are taken only once all three planes exist, because growing the vector could move
    // them.
    std::vector<TiledPlane*> out{&planes[0], &planes[1], &planes[2]};
    // This setting is process-wide, so each run sets it again rather than inherit the previous
    // run's count.
    vips_concurrency_set(threads);
    // One mode per join: four images, paper included, need three.
    const std::vector<int> modes(3, VIPS_BLEND_MODE_OVER);
    tvrk::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(Compositor::Compose(layers.doc, out, threads)); },
        [&] {
            const vips::VImage merged = vips::VImage::composite(layers.images, modes);
            size_t size = 0;
            // libvips evaluates lazily, so writing to memory is what makes the blending happen
            // inside the timed body.
            void* bytes = merged.write_to_memory(&size);
            benchmark::DoNotOptimize(bytes);
            g_free(bytes);
        });
    state.counters["threads"] = threads;
    // At side 512 an iteration adds 512 * 512 / 1e6, about 0.26 Mpx, and kIsRate divides the total
    // by the measured time.
    state.counters["Mpx/s"] = benchmark::Counter(
        double(side) * double(side) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComposeVsVipsComposite)
    ->ArgName("all_threads")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
