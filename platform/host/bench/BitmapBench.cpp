// Grey to bitmap at twice the resolution and back to grey, by each method, played as the
// host's events on an 8-bit channel of TVRK_HOST_BENCH_SIDE pixels (8000 for the figure); beside libvips
// resizing the same pixels and thresholding them (no library gives the ordered, diffused or screened
// methods).
#include "platform/base/bench/InputKinds.h"
#include "platform/base/bench/PeakMemory.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/Host.h"
#include "platform/host/bench/BenchDocuments.h"
#include "platform/host/bench/PlaneDigest.h"
#include "platform/host/events/DescriptorAccess.h"

#include <benchmark/benchmark.h>
#include <vips/vips8>
#ifdef TVRK_BENCH_MAGICK
#include <Magick++.h>
#endif

#include <algorithm>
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

// The two mode changes a run plays: grey to bitmap by the method at the output
// resolution (a round screen of 60 lines at 45 degrees), and back to grey.
void BitmapEvents(DescriptorEnumID method, double resolution, psapi::ActionDescriptor& toBitmap,
                  psapi::ActionDescriptor& back)
{
    psapi::ActionDescriptor options;
    PutUnit(options, FourCC("Rslt"), FourCC("#Rsl"), resolution);
    PutEnum(options, FourCC("Mthd"), FourCC("Mthd"), method);
    PutUnit(options, FourCC("Frqn"), FourCC("#Rsl"), 60.0);
    PutUnit(options, FourCC("Angl"), FourCC("#Ang"), 45.0);
    PutEnum(options, FourCC("Shp "), FourCC("Shp "), FourCC("Rnd "));
    psapi::ActionDescriptor grey;
    PutObject(toBitmap, FourCC("T   "), FourCC("BtmM"), options);
    PutInt(grey, FourCC("Rt  "), 1);
    PutObject(back, FourCC("T   "), FourCC("Grys"), grey);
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
    psapi::ActionDescriptor toBitmap, back;
    BitmapEvents(method, 600.0, toBitmap, back);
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

namespace {

// Grey to bitmap at the document's own resolution (the halftone plug-in's step for each
// channel) by threshold, 8 x 8 ordered pattern and round-dot screen, on each kind of
// input, beside ImageMagick's Magick++ doing "-threshold 50%", "-ordered-dither o8x8" and
// "-ordered-dither h8x8a" to the same pixels on one thread, as the host's conversion
// runs. peak_MiB and anchor_peak_MiB: the most memory each side added; digest: a
// checksum of the host's black and white result, the same from one version to the next.
void BM_HalftoneVsImageMagick(benchmark::State& state)
{
    static constexpr DescriptorEnumID kMethods[] = {FourCC("Thrh"), FourCC("PtnD"), FourCC("HlfS")};
    const DescriptorEnumID method = kMethods[state.range(1)];
    const std::vector<uint8_t> px =
        tvrk::bench::MakePlane(tvrk::bench::InputKindOf(state.range(0)), kSide, kSide, 0);
    state.SetLabel(tvrk::bench::InputKindName(tvrk::bench::InputKindOf(state.range(0))));
    HostSettings settings;
    Host host(settings);
    psapi::ActionDescriptor toBitmap, back;
    BitmapEvents(method, 300.0, toBitmap, back);
    int32_t id = 0;
    double peak = 0, anchorPeak = 0;
    std::vector<uint8_t> out(px.size());
    // A checksum of the host's result, taken before the next setup drops it.
    bool converted = false;
    bench::PlaneDigest digest;
    auto takeDigest = [&] {
        digest = {};
        digest.Add(host.FindDocument(id)->doc->Channels()[0].plane);
    };
#ifdef TVRK_BENCH_MAGICK
    static const bool started = [] {
        Magick::InitializeMagick(nullptr);
        Magick::ResourceLimits::thread(1);
        return true;
    }();
    (void)started;
#endif
    tvrk::bench::SideBySide(
        state,
        [&] {
            peak = std::max(peak, tvrk::bench::PeakMiBAdded([&] {
                                if (host.Play(FourCC("CnvM"), &toBitmap, 2, nullptr) != 0 ||
                                    host.Play(FourCC("CnvM"), &back, 2, nullptr) != 0)
                                    state.SkipWithError("the conversion failed");
                            }));
            converted = true;
        },
        [&] {
#ifdef TVRK_BENCH_MAGICK
            anchorPeak = std::max(anchorPeak, tvrk::bench::PeakMiBAdded([&] {
                                      const auto side = static_cast<size_t>(kSide);
                                      Magick::Image image(side, side, "I", Magick::CharPixel, px.data());
                                      using MagickCore::Quantum; // of QuantumRange
                                      if (state.range(1) == 0)
                                          image.threshold(0.5 * QuantumRange);
                                      else
                                          image.orderedDither(state.range(1) == 1 ? "o8x8" : "h8x8a");
                                      image.write(0, 0, side, side, "I", Magick::CharPixel, out.data());
                                      benchmark::DoNotOptimize(out.data());
                                  }));
#else
            state.SkipWithError("ImageMagick's Magick++ is not installed (libmagick++-dev)");
#endif
        },
        [&] {
            if (converted)
                takeDigest(), converted = false;
            if (id)
                host.CloseDocument(id);
            id = host.NewDocument(Document::kGrayscale, kSide, kSide, 8, 300.0);
            TiledPlane& p = host.FindDocument(id)->doc->MutableChannels()[0].plane;
            for (int32_t y = 0; y < kSide; ++y)
                p.WriteRow(y, 0, kSide, px.data() + size_t(y) * size_t(kSide));
            host.SetTargetDocument(id);
        });
    state.counters["digest"] = digest.Counter();
    state.counters["peak_MiB"] = peak;
    state.counters["anchor_peak_MiB"] = anchorPeak;
    state.counters["Mpx/s"] = benchmark::Counter(
        double(kSide) * double(kSide) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HalftoneVsImageMagick)
    ->ArgNames({"input", "method"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
