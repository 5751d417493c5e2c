// Reading an RGB TIFF into a layer port and writing the port back to a TIFF, beside what a
// caller would otherwise use: libvips' own TIFF load into memory and save from memory of
// the same file. Bytes per second are the pixel bytes moved; the ratio of the pairs is
// the port's cost over libvips alone. Then packed Lab beside plain Lab, and a cached
// rendering found in the cache beside the same rendering made afresh through its chain.
#include "framework/extensions/CPIImageRectSharedList.h"
#include "framework/extensions/CPIVipsFileSharedList.h"
#include "framework/extensions/CVipsLayerPort.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPILayerFileSharedReader.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// The shell's entry asks every program it is linked into for its plug-in object; this
// one has none.
class AutomationWXPlugin;
struct SPPlugin;
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

// The TIFF read and written: 8000 x 8000 RGB, a large design.
constexpr int kSide = 8000;
// Packed Lab and the cached renderings: a 2000 x 2000 image (rendered at half size, a
// texture's 1000 x 1000 at display size).
constexpr int kSmallSide = 2000;

vips::VImage Noise(int side)
{
    return vips::VImage::gaussnoise(side, side)
        .bandjoin({vips::VImage::gaussnoise(side, side), vips::VImage::gaussnoise(side, side)})
        .cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

struct Files
{
    tvrk::host::Host host;
    std::string rgb = "/tmp/vipsport-bench-" + std::to_string(getpid()) + ".tif";
    std::string out = "/tmp/vipsport-bench-out-" + std::to_string(getpid()) + ".tif";
    std::string small = "/tmp/vipsport-bench-small-" + std::to_string(getpid()) + ".tif";
    Files()
    {
        jov_vips_init_world(0, 0);
        Noise(kSide).tiffsave(rgb.c_str());
        Noise(kSmallSide).tiffsave(small.c_str());
    }
    ~Files()
    {
        std::remove(rgb.c_str());
        std::remove(out.c_str());
        std::remove(small.c_str());
        jov_vips_terminate();
    }
};

Files& Shared()
{
    static Files files;
    return files;
}

const int64_t kBytes = int64_t(kSide) * kSide * 3;

void BM_PortReadTiff(benchmark::State& state)
{
    Files& f = Shared();
    CVipsLayerPort files;
    for (auto _ : state) {
        CPILayerPort port(tvrk::host::suites::GetChannelPortsSuite(), 3, "bench", 8);
        if (files.ReadFile(f.rgb.c_str(), &port, nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
            state.SkipWithError("read failed");
        tvrk::host::ChannelPorts::ReleaseCallPorts();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_VipsTiffLoadToMemory(benchmark::State& state)
{
    Files& f = Shared();
    for (auto _ : state) {
        JovVImage image(f.rgb.c_str(), "r");
        vips::VImage memory = image.Vips().copy_memory();
        benchmark::DoNotOptimize(memory.data());
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_PortWriteTiff(benchmark::State& state)
{
    Files& f = Shared();
    CVipsLayerPort files;
    CPILayerPort port(tvrk::host::suites::GetChannelPortsSuite(), 3, "bench", 8);
    if (files.ReadFile(f.rgb.c_str(), &port, nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
        state.SkipWithError("read failed");
    for (auto _ : state)
        if (files.WriteFile(f.out.c_str(), &port, 0, 0, 0) != 0)
            state.SkipWithError("write failed");
    state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_VipsMemoryToTiffSave(benchmark::State& state)
{
    Files& f = Shared();
    JovVImage image(f.rgb.c_str(), "r");
    const vips::VImage memory = image.Vips().copy_memory();
    for (auto _ : state)
        memory.write_to_file(f.out.c_str());
    state.SetBytesProcessed(state.iterations() * kBytes);
}

// Packed Lab against plain Lab: the same pixels read into a Lab port.
void BM_PortReadLab(benchmark::State& state, bool packed)
{
    Shared();
    const size_t pixels = size_t(kSmallSide) * kSmallSide;
    auto* block = static_cast<unsigned char*>(std::malloc(pixels * (packed ? 4 : 3)));
    for (size_t i = 0; i < pixels * (packed ? 4 : 3); ++i)
        block[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    JovVImage image(block, kSmallSide, kSmallSide, packed ? 4 : 3, 0, 1);
    image.SetType(13);
    image.SetCoding(packed ? 2 : 0);
    CVipsLayerPort files;
    for (auto _ : state) {
        CPILayerPort port(tvrk::host::suites::GetChannelPortsSuite(), 9, "bench", 8);
        if (files.Read(image, &port, nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
            state.SkipWithError("read failed");
        tvrk::host::ChannelPorts::ReleaseCallPorts();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pixels));
}

// A 1000 x 1000 rendering of the small RGB file at half size: held, rendered and
// released, from a cache that keeps it (hit) or from an empty cache each time (fresh).
void BM_CachedRendering(benchmark::State& state, bool hit)
{
    Files& f = Shared();
    const PSChannelPortsSuite3* suite = tvrk::host::suites::GetChannelPortsSuite();
    CNewDataController controller;
    CPIVipsFileSharedList files(suite, 30000);
    CPILayerFileSharedReader reader(&files, suite, &controller);
    CPILayerFilterCTNR chain(suite, &controller, nullptr);
    chain.AddStage(&reader);
    reader.SetActive(true);
    if (reader.SetFilePath(NPath(f.small)) != 0)
        state.SkipWithError("no file");
    CPIImageRectKey key;
    key.identifier = 1;
    key.bounds = VRect{0, 0, kSmallSide, kSmallSide};
    key.request.mode = 3;
    key.request.mask[kChannelListComposite] = 7;
    key.mode = 3;
    key.scale = 0.5;
    auto kept = std::make_unique<tvrk::extensions::CPIImageRectSharedList>(suite, &controller);
    for (auto _ : state) {
        auto fresh =
            hit ? nullptr : std::make_unique<tvrk::extensions::CPIImageRectSharedList>(suite, &controller);
        tvrk::extensions::CPIImageRectSharedList& cache = hit ? *kept : *fresh;
        CPIImageRectSharedRecord record;
        if (cache.Acquire(key) != 0 || cache.Render(key, chain, record) != 0)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(record.pixels.Data);
        cache.Release(key);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSmallSide / 2) * (kSmallSide / 2));
    chain.RemoveStage(0);
    kept.reset();
    tvrk::host::ChannelPorts::ReleaseCallPorts();
}

} // namespace

BENCHMARK(BM_PortReadTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VipsTiffLoadToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortWriteTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VipsMemoryToTiffSave)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PortReadLab, packed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PortReadLab, plain, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CachedRendering, hit, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CachedRendering, fresh, false)->Unit(benchmark::kMillisecond);
