// FilterLayerToLayer over an 8192 x 8192 layer of four 8-bit planes, with a copy and an
// invert filter, on host tile grids of 128, 256 and 1024 and with 1, 2, 4 and 8 band
// workers (on the grid of 128 also from a source written whole rather than one never
// written), each run beside a memcpy of the same bytes (counter x_anchor: the
// transfer's time over memcpy's).

#include "framework/filters/CImageFilter.h"
#include "framework/filters/StripRunners.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/host/tiles/bench/BenchHost.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using tvrk::host::ChannelPorts;

constexpr int32_t kSide = 8192;
constexpr int32_t kPlanes = 4;
constexpr size_t kBytes = size_t(kSide) * kSide * kPlanes;

class CopyFilter : public CImageFilter
{
public:
    int16_t FilterTile(const TImageRect* s, const TImageRect* d, const VRect* sa, const VRect* da) override
    {
        const size_t width = size_t(da->right - da->left);
        for (int32_t k = 0; k <= d->LastChannel; ++k)
            for (int32_t r = 0; r < da->bottom - da->top; ++r)
                std::memcpy(
                    d->Data + ptrdiff_t(da->top + r) * d->RowStep + da->left + ptrdiff_t(k) * d->PlaneStep,
                    s->Data + ptrdiff_t(sa->top + r) * s->RowStep + sa->left + ptrdiff_t(k) * s->PlaneStep,
                    width);
        return 0;
    }
    DestinationUse GetDestinationUse(const TImageRect*, const TImageRect&) override
    {
        return DestinationUse::kCopies;
    }
};

class InvertFilter : public CImageFilter
{
public:
    int16_t FilterTile(const TImageRect* s, const TImageRect* d, const VRect* sa, const VRect* da) override
    {
        const int32_t width = da->right - da->left;
        for (int32_t k = 0; k <= d->LastChannel; ++k)
            for (int32_t r = 0; r < da->bottom - da->top; ++r) {
                const uint8_t* in =
                    s->Data + ptrdiff_t(sa->top + r) * s->RowStep + sa->left + ptrdiff_t(k) * s->PlaneStep;
                uint8_t* out =
                    d->Data + ptrdiff_t(da->top + r) * d->RowStep + da->left + ptrdiff_t(k) * d->PlaneStep;
                for (int32_t x = 0; x < width; ++x)
                    out[x] = static_cast<uint8_t>(~in[x]);
            }
        return 0;
    }
    DestinationUse GetDestinationUse(const TImageRect*, const TImageRect&) override
    {
        return DestinationUse::kInPlace;
    }
};

// The host, a pool and the two layers of the grid last asked for: one grid's layers at
// a time, so that the run holds two 256 MiB layers and the memcpy pair.
struct Layers
{
    tvrk::host::Host& host = BenchHost();
    CNewDataController controller;
    CPSLayerProcs service{&controller};
    int32_t grid = 0;
    bool written = false;
    std::unique_ptr<CPILayerPort> source, destination;
    std::vector<uint8_t> from = std::vector<uint8_t>(kBytes, 0x5A), to = std::vector<uint8_t>(kBytes);

    // written: the source holds samples in every tile (the bytes memcpy copies), rather
    // than never written, reading as its fill value.
    void UseGrid(int32_t side, bool withSamples)
    {
        if (grid == side && written == withSamples)
            return;
        source.reset();
        destination.reset();
        ChannelPorts::ResetTestControls();
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{side, side});
        const auto* suite = tvrk::host::suites::GetChannelPortsSuite();
        ChannelSelection all{};
        all.mask[kChannelListComposite] = (1u << kPlanes) - 1;
        for (auto* port : {&source, &destination}) {
            *port = std::make_unique<CPILayerPort>(suite, 4, "bench", 8);
            (*port)->SetChannels(all);
            (*port)->SetRect(VRect{0, 0, kSide, kSide});
        }
        grid = side;
        written = withSamples;
        if (!written)
            return;
        std::vector<PIChannelPort> ports(kPlanes);
        int32_t count = 0, transparencyAt = -1;
        source->CollectHostPorts(all, ports.data(), kPlanes, &count, &transparencyAt);
        for (int32_t k = 0; k < count; ++k) {
            VRect whole{0, 0, kSide, kSide};
            const PixelMemoryDesc memory{from.data() + size_t(k) * size_t(kSide) * kSide, kSide * 8, 8, 0, 8};
            suite->WritePixelsToBaseLevel(ports[size_t(k)], &whole, &memory);
        }
    }
};

// Kept to the end of the process and never destroyed: the host's port registry, a
// static made after it, would be gone before the layers' ports give their storage back.
Layers& TheLayers()
{
    static Layers* layers = new Layers;
    return *layers;
}

template <class Filter> void LayerToLayer(benchmark::State& state)
{
    Layers& layers = TheLayers();
    layers.UseGrid(static_cast<int32_t>(state.range(0)), state.range(2) != 0);
    SetStripWorkerCountForTesting(static_cast<int32_t>(state.range(1)));
    ChannelSelection all{};
    all.mask[kChannelListComposite] = (1u << kPlanes) - 1;
    Filter filter;
    const auto* suite = tvrk::host::suites::GetChannelPortsSuite();
    int16_t status = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            status |= CPSLayerProcs::FilterLayerToLayer(suite, &layers.controller, *layers.source, all,
                                                        *layers.destination, all, VRect{0, 0, kSide, kSide},
                                                        0, 0, false, false, filter);
        },
        [&] {
            std::memcpy(layers.to.data(), layers.from.data(), kBytes);
            benchmark::ClobberMemory();
        });
    SetStripWorkerCountForTesting(0);
    if (status != 0)
        state.SkipWithError("the transfer failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void Arguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"grid", "workers", "written"});
    for (int64_t grid : {128, 256, 1024})
        for (int64_t workers : {1, 2, 4, 8})
            b->Args({grid, workers, 0});
    for (int64_t workers : {1, 2, 4, 8})
        b->Args({128, workers, 1});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(LayerToLayer<CopyFilter>)->Apply(Arguments);
BENCHMARK(LayerToLayer<InvertFilter>)->Apply(Arguments);
