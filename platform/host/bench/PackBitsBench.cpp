// PackBits coding of one 64 MiB plane against copying the same bytes (memcpy),
// on three kinds of content: flat (runs only), noise (literals only) and rows
// of flat patches and noise as scanned designs have.

#include "platform/base/PackBits.h"
#include "platform/base/bench/SideBySide.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using tvrk::base::PackBits;

// Kind 0 is flat throughout, kind 2 mixes flat patches with noise, and other values give noise
// alone. The seed is fixed, so each run codes the same bytes.
std::vector<uint8_t> Plane(int kind)
{
    std::vector<uint8_t> bytes(size_t(64) << 20);
    uint32_t s = 12345;
    for (size_t i = 0; i < bytes.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        // For kind 2 a third of the 64-byte patches are noise: bytes 0 to 63 give 0 % 3 == 0 and
        // are noise, bytes 64 to 191 are flat (values 40, then 80), and byte 192 starts noise
        // again.
        const bool flat = kind == 0 || (kind == 2 && ((i / 64) + (i / 8000 / 48)) % 3 != 0);
        // Noise takes the top byte because the low bits of such a generator repeat after short
        // periods.
        bytes[i] = flat ? uint8_t((i / 64 * 40) & 0xFF) : uint8_t(s >> 24);
    }
    return bytes;
}

// Indexed by the argument that also goes to Plane, so the order must match its kinds.
const char* const kKinds[] = {"flat", "noise", "design"};

void BM_PackBitsEncodeVsMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t> plane = Plane(int(state.range(0)));
    std::vector<uint8_t> coded, copy(plane.size());
    coded.reserve(PackBits::MaxEncodedSize(plane.size()));
    state.SetLabel(kKinds[state.range(0)]);
    tvrk::bench::SideBySide(
        state,
        [&] {
            // Encode appends, so without this the output would grow with each iteration. The
            // capacity is kept for the next one.
            coded.clear();
            // Row by row, as the document writer codes channels.
            for (size_t at = 0; at < plane.size(); at += 8000)
                PackBits::Encode(plane.data() + at, std::min<size_t>(8000, plane.size() - at), coded);
            benchmark::DoNotOptimize(coded.data());
        },
        [&] {
            std::memcpy(copy.data(), plane.data(), plane.size());
            benchmark::DoNotOptimize(copy.data());
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plane.size()));
}
BENCHMARK(BM_PackBitsEncodeVsMemcpy)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PackBitsDecodeVsMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t> plane = Plane(int(state.range(0)));
    std::vector<uint8_t> coded;
    // Offsets in coded just past each row: coded rows differ in length, so the decoder needs them
    // to find where one ends.
    std::vector<size_t> rowEnds;
    for (size_t at = 0; at < plane.size(); at += 8000) {
        PackBits::Encode(plane.data() + at, std::min<size_t>(8000, plane.size() - at), coded);
        rowEnds.push_back(coded.size());
    }
    std::vector<uint8_t> back(plane.size()), copy(plane.size());
    state.SetLabel(kKinds[state.range(0)]);
    tvrk::bench::SideBySide(
        state,
        [&] {
            size_t from = 0, at = 0;
            for (size_t end : rowEnds) {
                // The last row is short: 67108864 bytes make 8388 rows of 8000 and one of 4864.
                const size_t n = std::min<size_t>(8000, plane.size() - at);
                benchmark::DoNotOptimize(
                    PackBits::Decode(coded.data() + from, end - from, back.data() + at, n));
                from = end;
                at += n;
            }
            benchmark::DoNotOptimize(back.data());
        },
        [&] {
            std::memcpy(copy.data(), plane.data(), plane.size());
            benchmark::DoNotOptimize(copy.data());
        });
    // Checked once, outside the measured work, on what the last iteration decoded.
    if (back != plane)
        state.SkipWithError("decoded plane differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(plane.size()));
}
BENCHMARK(BM_PackBitsDecodeVsMemcpy)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
