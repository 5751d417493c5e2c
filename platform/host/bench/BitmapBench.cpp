// Grey to bitmap at twice the resolution and back to grey, by each method, played as the
// host's events on an 8-bit channel of TVRK_HOST_BENCH_SIDE pixels (8000 for the figure); beside libvips
// resizing the same pixels and thresholding them (no library gives the ordered, diffused or screened
// methods).
#include "platform/base/bench/SideBySide.h"
#include "platform/host/Host.h"
#include "platform/host/bench/BenchDocuments.h"
#include "platform/host/events/DescriptorAccess.h"

#include <benchmark/benchmark.h>
#include <vips/vips8>

#include <stdexcept>
#include <vector>

namespace {

using namespace tvrk::host;
using namespace tvrk::host::desc;

const int32_t kSide = bench::Side();

std::vector<uint8_t>& Pixels()
{
    static std::vector<uint8_t> px = [] {
        std::vector<uint8_t> p(size_t(kSide) * kSide);
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = uint8_t((i % size_t(kSide)) * 255 / size_t(kSide - 1) ^ ((i / size_t(kSide)) & 15));
        return p;
    }();
    return px;
}

void BM_BitmapVsVipsThreshold(benchmark::State& state)
{
    if (vips_init("tvrk_host_bench") != 0)
        throw std::runtime_error("libvips did not start");
    static constexpr DescriptorEnumID kMethods[] = {FourCC("Thrh"), FourCC("PtnD"), FourCC("DfnD"),
                                                    FourCC("HlfS")};
    const DescriptorEnumID method = kMethods[state.range(0)];
    HostSettings settings;
    Host host(settings);
    psapi::ActionDescriptor options;
    PutUnit(options, FourCC("Rslt"), FourCC("#Rsl"), 600.0);
    PutEnum(options, FourCC("Mthd"), FourCC("Mthd"), method);
    PutUnit(options, FourCC("Frqn"), FourCC("#Rsl"), 60.0);
    PutUnit(options, FourCC("Angl"), FourCC("#Ang"), 45.0);
    PutEnum(options, FourCC("Shp "), FourCC("Shp "), FourCC("Rnd "));
    psapi::ActionDescriptor toBitmap, back, grey;
    PutObject(toBitmap, FourCC("T   "), FourCC("BtmM"), options);
    PutInt(grey, FourCC("Rt  "), 1);
    PutObject(back, FourCC("T   "), FourCC("Grys"), grey);
    const vips::VImage source =
        vips::VImage::new_from_memory(Pixels().data(), Pixels().size(), kSide, kSide, 1, VIPS_FORMAT_UCHAR);
    int32_t id = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            if (host.Play(FourCC("CnvM"), &toBitmap, 2, nullptr) != 0 ||
                host.Play(FourCC("CnvM"), &back, 2, nullptr) != 0)
                state.SkipWithError("the conversion failed");
        },
        [&] {
            const vips::VImage out = source.resize(2.0) >= 128.0;
            size_t size = 0;
            void* bytes = out.write_to_memory(&size);
            benchmark::DoNotOptimize(bytes);
            g_free(bytes);
        },
        [&] {
            if (id)
                host.CloseDocument(id);
            id = host.NewDocument(Document::kGrayscale, kSide, kSide, 8, 300.0);
            TiledPlane& p = host.FindDocument(id)->doc->MutableChannels()[0].plane;
            for (int32_t y = 0; y < kSide; ++y)
                p.WriteRow(y, 0, kSide, Pixels().data() + size_t(y) * kSide);
            host.SetTargetDocument(id);
        });
    state.counters["Mpx/s"] = benchmark::Counter(
        4.0 * double(kSide) * double(kSide) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BitmapVsVipsThreshold)
    ->ArgName("method")
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
