// Offscreen imports and reads into caller memory over the host's in-memory channel
// ports, each beside a memcpy of the bytes it delivers (x_anchor: its time over
// memcpy's): an 8-bit offscreen into a 16-bit RGB layer over 4096 x 4096, an RGB
// layer with transparency read into an interleaved RGBA record and into a planar one,
// and a fold of a 4096 x 4096 layer onto a 1000 x 800 half-drop repeat tile.

#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/host/tiles/bench/BenchHost.h"
#include "libs/rapport/VRapport.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/suites/HostSuites.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// One layer plane holds 4096 * 4096 = 16,777,216 pixels, a count that still fits int32_t where it
// serves as the planar PlaneStep below.
constexpr int32_t kSide = 4096;
constexpr VRect kArea{0, 0, kSide, kSide};

// Three composite bits and one transparency bit make four planes, the factor 4 in the byte counts
// of the baselines below.
ChannelSelection ColourAndTransparency()
{
    ChannelSelection s{};
    s.mask[kChannelListComposite] = 0b111;
    s.mask[kChannelListTransparency] = 1;
    return s;
}

// The layer gets its channels and area here but no samples, so a benchmark that reads from it
// reads planes nobody painted.
std::unique_ptr<CPILayerPort> NewLayer(int32_t depth)
{
    auto port = std::make_unique<CPILayerPort>(tvrk::host::suites::GetChannelPortsSuite(), 3, "bench", depth);
    port->SetChannels(ColourAndTransparency());
    port->SetRect(kArea);
    return port;
}

// The copy's length is from.size(), so the target must be at least that long. ClobberMemory keeps
// the compiler from dropping a copy whose result nobody reads.
void Memcpy(std::vector<uint8_t>& to, const std::vector<uint8_t>& from)
{
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
}

void ImportOffscreen16(benchmark::State& state)
{
    // Called for its side effect: the process's host is made before the layer below asks for its
    // ports.
    BenchHost();
    CNewDataController controller;
    CPSLayerProcs service(&controller);
    NOffscreen offscreen(kSide, kSide);
    auto layer = NewLayer(16);
    // Counts the 16-bit samples of the layer, not the 8-bit offscreen: 4096 * 4096 * 4 planes * 2
    // bytes = 134,217,728 bytes.
    const size_t bytes = size_t(kSide) * kSide * 4 * 2;
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    int16_t status = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            // Statuses are ORed together, so one failed iteration leaves the result nonzero to the
            // end. The mix tells that something failed, not which code came back.
            status |= CPSLayerProcs::ImportOffscreenToLayer(tvrk::host::suites::GetChannelPortsSuite(),
                                                            &controller, offscreen, *layer,
                                                            ColourAndTransparency(), kArea, 0, 0);
        },
        [&] { Memcpy(to, from); });
    if (status)
        state.SkipWithError("the import failed");
    state.counters["Mpixel/s"] = benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(ImportOffscreen16)->UseManualTime()->Unit(benchmark::kMillisecond);

void ReadIntoRecord(benchmark::State& state)
{
    BenchHost();
    const bool interleaved = state.range(0) != 0;
    CNewDataController controller;
    CPSLayerProcs service(&controller);
    auto layer = NewLayer(8);
    const size_t bytes = size_t(kSide) * kSide * 4;
    std::vector<uint8_t> memory(bytes), mask(size_t(kSide) * kSide), from(bytes, 9);
    // Both records hold bare pointers into the local vectors, which therefore must outlive the
    // timed runs. The mask has its own plane of one byte a pixel.
    TImageMask maskRecord{0, mask.data(), kSide, 1, 0};
    TImageRect record{};
    record.Kind = 3;
    record.Depth = 8;
    record.Bounds = kArea;
    record.LastChannel = 3;
    // A sample lies at row * RowStep + column * ColumnStep + plane * PlaneStep. For row 1, column
    // 2, plane 3 that is 16384 + 8 + 3 = 16395 interleaved and 4096 + 2 + 50331648 = 50335746
    // planar.
    record.ColumnStep = interleaved ? 4 : 1;
    record.RowStep = interleaved ? 4 * kSide : kSide;
    record.PlaneStep = interleaved ? 1 : kSide * kSide;
    record.Data = memory.data();
    record.Mask = &maskRecord;
    int16_t status = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            status |=
                CPSLayerProcs::ReadPortPixelsTiled(tvrk::host::suites::GetChannelPortsSuite(), &controller,
                                                   *layer, ColourAndTransparency(), record, kArea, 0, 0);
        },
        [&] { Memcpy(memory, from); });
    if (status)
        state.SkipWithError("the read failed");
    state.counters["Mpixel/s"] = benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(ReadIntoRecord)
    ->ArgName("interleaved")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void FoldOntoRepeat(benchmark::State& state)
{
    BenchHost();
    CNewDataController controller;
    CPSLayerProcs service(&controller);
    auto document = NewLayer(8), tile = NewLayer(8);
    VRapport repeat{};
    // An offset of 1/2 gives the half drop. The area holds about 21 times the pixels of the 800 x
    // 1000 repeat (16,777,216 / 800,000), so many document pixels fold onto the same tile pixel.
    repeat.offsetNum = 1;
    repeat.offsetDen = 2;
    repeat.tileBottom = 800;
    repeat.tileRight = 1000;
    // The baseline is sized by the folded area at four 8-bit samples a pixel, 67,108,864 bytes,
    // not by the much smaller repeat.
    const size_t bytes = size_t(kSide) * kSide * 4;
    std::vector<uint8_t> from(bytes, 5), to(bytes);
    int16_t status = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            status |= CPSLayerProcs::CopyLayerOverRepeat(tvrk::host::suites::GetChannelPortsSuite(),
                                                         &controller, *document, ColourAndTransparency(),
                                                         *tile, ColourAndTransparency(), kArea, repeat, true);
        },
        [&] { Memcpy(to, from); });
    if (status)
        state.SkipWithError("the fold failed");
    // The rate counts document pixels taken in, 16.78 million an iteration, whatever the size of
    // the repeat.
    state.counters["Mpixel/s"] = benchmark::Counter(double(kSide) * kSide * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(FoldOntoRepeat)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
