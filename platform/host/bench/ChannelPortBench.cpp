// Channel-port transfers of a 2048 x 1536 16-bit plane in 256 x 256 tiles, packed and
// interleaved, beside memcpy of the same bytes; and a fresh 8-bit scratch port written
// whole in 256 x 256 pieces, as a chain's stage fills its view, beside memcpy of the
// same pieces into fresh memory (x_anchor).

#include "platform/base/bench/SideBySide.h"
#include "platform/host/Host.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace tvrk::host;

// Times whole-plane copies through the suite's channel-port calls against plain memcpy. The three
// 16-bit port benchmarks share one lazily built host, document and port, so set-up stays outside
// their timed loops; the write benchmark replaces the pixels that the reads, registered before it,
// have used. The fresh-port benchmark needs that same host alive but creates and disposes of its
// own 8-bit port in every timed pass.
constexpr int32_t kW = 2048, kH = 1536;

struct Fixture
{
    Fixture()
    {
        // The document has to exist before the port is made, since the port is looked up by its
        // id.
        id = host.NewDocument(Document::kRGB, kW, kH, 16, 300.0, "bench");
        port = ChannelPorts::Make(id, ChannelPorts::Plane::DocumentChannel, 0, 0, true);
        std::vector<uint16_t> row(static_cast<size_t>(kW));
        auto& plane = host.FindDocument(id)->doc->MutableChannels()[0].plane;
        for (int32_t y = 0; y < kH; ++y) {
            // The ramp wraps at 32769, so samples stay within 0 to 32768. The largest sum, 2047 *
            // 7 + 1535 * 13 = 34284, wraps to 1515.
            for (int32_t x = 0; x < kW; ++x)
                row[size_t(x)] = uint16_t((x * 7 + y * 13) % 32769);
            plane.WriteRow(y, 0, kW, row.data());
        }
    }
    Host host;
    int32_t id = 0;
    PIChannelPort port = nullptr;
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

void BM_ReadPacked(benchmark::State& state)
{
    Fixture& f = Shared();
    std::vector<uint16_t> out(size_t(kW) * kH);
    // Strides are in bits: a row of 2048 samples is 32768 bits, or 4096 bytes, and neighbouring
    // samples are 16 bits apart.
    const PixelMemoryDesc m{out.data(), kW * 16, 16, 0, 16};
    for (auto _ : state) {
        // The call takes the rectangle by non-const pointer, so each pass starts from a full one,
        // ordered top, left, bottom, right.
        VRect r{0, 0, kH, kW};
        benchmark::DoNotOptimize(suites::GetChannelPortsSuite()->ReadPixelsFromLevel(f.port, 0, &r, &m));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_ReadPacked)->Unit(benchmark::kMillisecond);

void BM_ReadInterleaved(benchmark::State& state)
{
    Fixture& f = Shared();
    std::vector<uint16_t> out(size_t(kW) * kH * 3);
    // A 48-bit step puts each sample in the first of three 16-bit slots, as in an RGB buffer.
    // Pixel 1 lands at out[3], and the other two slots belong to no channel here.
    const PixelMemoryDesc m{out.data(), kW * 48, 48, 0, 16};
    for (auto _ : state) {
        VRect r{0, 0, kH, kW};
        benchmark::DoNotOptimize(suites::GetChannelPortsSuite()->ReadPixelsFromLevel(f.port, 0, &r, &m));
    }
    // Counts the one channel transferred, 2 bytes a pixel, not the 6 that the buffer spans, so the
    // rate compares directly with the packed read.
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_ReadInterleaved)->Unit(benchmark::kMillisecond);

void BM_WritePacked(benchmark::State& state)
{
    Fixture& f = Shared();
    std::vector<uint16_t> in(size_t(kW) * kH, 1234);
    const PixelMemoryDesc m{in.data(), kW * 16, 16, 0, 16};
    for (auto _ : state) {
        VRect r{0, 0, kH, kW};
        benchmark::DoNotOptimize(suites::GetChannelPortsSuite()->WritePixelsToBaseLevel(f.port, &r, &m));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_WritePacked)->Unit(benchmark::kMillisecond);

void BM_WriteFreshPortInTiles(benchmark::State& state)
{
    constexpr int32_t kSide = 4096, kPiece = 256;
    constexpr size_t kPieceBytes = size_t(kPiece) * kPiece;
    Shared(); // the host the suite answers for
    const PSChannelPortsSuite3* suite = suites::GetChannelPortsSuite();
    std::vector<uint8_t> piece(kPieceBytes, 77);
    const PixelMemoryDesc m{piece.data(), kPiece * 8, 8, 0, 8};
    tvrk::bench::SideBySide(
        state,
        [&] {
            PIChannelPort port = nullptr;
            VRect all{0, 0, kSide, kSide};
            // Creation and disposal are timed along with the writes, matching the allocation and
            // release of the block on the memcpy side.
            if (suite->New(&port, &all, 8, 0) != 0)
                return;
            for (int32_t y = 0; y < kSide; y += kPiece)
                for (int32_t x = 0; x < kSide; x += kPiece) {
                    // 4096 / 256 gives 16 steps each way, so 256 pieces of 65536 bytes fill the
                    // port's 16 MiB exactly, with no partial piece at an edge.
                    VRect r{y, x, y + kPiece, x + kPiece};
                    benchmark::DoNotOptimize(suite->WritePixelsToBaseLevel(port, &r, &m));
                }
            suite->Dispose(&port);
        },
        [&] {
            // The same pieces into fresh memory, first touched by the copy as fresh tiles are.
            std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(kSide) * kSide]);
            for (size_t at = 0; at < size_t(kSide) * kSide; at += kPieceBytes)
                std::memcpy(block.get() + at, piece.data(), kPieceBytes);
            benchmark::DoNotOptimize(block.get());
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide);
}
BENCHMARK(BM_WriteFreshPortInTiles)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a caller would do instead with the bytes already in one block.
void BM_MemcpySameBytes(benchmark::State& state)
{
    // Both vectors are filled before timing starts, so this copy goes into memory already touched,
    // unlike the fresh block above.
    std::vector<uint16_t> a(size_t(kW) * kH, 7), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 2);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

} // namespace
