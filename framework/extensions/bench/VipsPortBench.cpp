// Reading an RGB TIFF into a layer port and writing the port back to a TIFF, beside what a
// caller would otherwise use: libvips' own TIFF load into memory and save from memory of
// the same file. Bytes per second are the pixel bytes moved; the ratio of the pairs is
// the port's cost over libvips alone. Then packed Lab beside plain Lab.
#include "framework/extensions/CVipsLayerPort.h"
#include "framework/host/ports/CPILayerPort.h"
#include "platform/host/Host.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kSide = 2000;

struct Files
{
    tvrk::host::Host host;
    std::string rgb = "/tmp/vipsport-bench-" + std::to_string(getpid()) + ".tif";
    std::string out = "/tmp/vipsport-bench-out-" + std::to_string(getpid()) + ".tif";
    Files()
    {
        jov_vips_init_world(0, 0);
        vips::VImage::gaussnoise(kSide, kSide)
            .bandjoin({vips::VImage::gaussnoise(kSide, kSide), vips::VImage::gaussnoise(kSide, kSide)})
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .tiffsave(rgb.c_str());
    }
    ~Files()
    {
        std::remove(rgb.c_str());
        std::remove(out.c_str());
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
    const size_t pixels = size_t(kSide) * kSide;
    auto* block = static_cast<unsigned char*>(std::malloc(pixels * (packed ? 4 : 3)));
    for (size_t i = 0; i < pixels * (packed ? 4 : 3); ++i)
        block[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    JovVImage image(block, kSide, kSide, packed ? 4 : 3, 0, 1);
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

} // namespace

BENCHMARK(BM_PortReadTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VipsTiffLoadToMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PortWriteTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VipsMemoryToTiffSave)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PortReadLab, packed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PortReadLab, plain, false)->Unit(benchmark::kMillisecond);
