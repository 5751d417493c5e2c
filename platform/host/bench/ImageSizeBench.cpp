// Image size played as the host's event: an RGB 8-bit document of 512 x 512 pixels
// resampled to 3072 x 3072, beside libvips's vips_resize of the same pixels to the same
// size, on each kind of input. peak_MiB and anchor_peak_MiB: the most memory each side
// added; digest: a checksum of the host's result, the same from one version to the next.

#include "platform/base/bench/InputKinds.h"
#include "platform/base/bench/PeakMemory.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/Host.h"
#include "platform/host/bench/PlaneDigest.h"
#include "platform/host/events/DescriptorAccess.h"

#include <benchmark/benchmark.h>
#include <vips/vips8>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using namespace tvrk::host;
using namespace tvrk::host::desc;

constexpr int32_t kFrom = 512, kTo = 3072;

void BM_ImageSizeVsVipsResize(benchmark::State& state)
{
    if (vips_init("tvrk_host_bench") != 0)
        throw std::runtime_error("libvips did not start");
    const tvrk::bench::InputKind kind = tvrk::bench::InputKindOf(state.range(0));
    state.SetLabel(tvrk::bench::InputKindName(kind));
    std::vector<std::vector<uint8_t>> planes;
    std::vector<uint8_t> rgb(size_t(kFrom) * kFrom * 3);
    for (int c = 0; c < 3; ++c) {
        planes.push_back(tvrk::bench::MakePlane(kind, kFrom, kFrom, c));
        for (size_t i = 0; i < planes.back().size(); ++i)
            rgb[i * 3 + size_t(c)] = planes.back()[i];
    }
    const vips::VImage source =
        vips::VImage::new_from_memory(rgb.data(), rgb.size(), kFrom, kFrom, 3, VIPS_FORMAT_UCHAR);
    psapi::ActionDescriptor resize;
    PutUnit(resize, FourCC("Wdth"), FourCC("#Pxl"), kTo);
    PutUnit(resize, FourCC("Hght"), FourCC("#Pxl"), kTo);
    PutUnit(resize, FourCC("Rslt"), FourCC("#Rsl"), 300.0);
    PutEnum(resize, FourCC("Intr"), FourCC("Intp"), FourCC("Bcbc"));
    // The process's host when an earlier benchmark keeps one (a process holds one at a
    // time), else one of its own.
    std::optional<Host> own;
    Host& host = Host::Current() != nullptr ? *Host::Current() : own.emplace(HostSettings{});
    int32_t id = 0;
    double peak = 0, anchorPeak = 0;
    bool resized = false;
    bench::PlaneDigest digest;
    tvrk::bench::SideBySide(
        state,
        [&] {
            peak = std::max(peak, tvrk::bench::PeakMiBAdded([&] {
                                if (host.Play(FourCC("ImgS"), &resize, 2, nullptr) != 0)
                                    state.SkipWithError("the image size failed");
                            }));
            resized = true;
        },
        [&] {
            anchorPeak = std::max(anchorPeak, tvrk::bench::PeakMiBAdded([&] {
                                      const vips::VImage out = source.resize(double(kTo) / kFrom);
                                      size_t size = 0;
                                      void* bytes = out.write_to_memory(&size);
                                      benchmark::DoNotOptimize(bytes);
                                      g_free(bytes);
                                  }));
        },
        [&] {
            if (resized) {
                digest = {};
                for (const DocChannel& c : host.FindDocument(id)->doc->Channels())
                    digest.Add(c.plane);
                resized = false;
            }
            if (id)
                host.CloseDocument(id);
            id = host.NewDocument(Document::kRGB, kFrom, kFrom, 8, 72.0);
            std::vector<DocChannel>& channels = host.FindDocument(id)->doc->MutableChannels();
            for (size_t c = 0; c < 3; ++c)
                for (int32_t y = 0; y < kFrom; ++y)
                    channels[c].plane.WriteRow(y, 0, kFrom, planes[c].data() + size_t(y) * kFrom);
            host.SetTargetDocument(id);
        });
    if (id)
        host.CloseDocument(id);
    state.counters["digest"] = digest.Counter();
    state.counters["peak_MiB"] = peak;
    state.counters["anchor_peak_MiB"] = anchorPeak;
}
BENCHMARK(BM_ImageSizeVsVipsResize)
    ->ArgName("input")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
