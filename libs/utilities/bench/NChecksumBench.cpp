/*
 * Measures checksum throughput in two ways: one large buffer passed in a single Update, and a
 * smaller buffer passed in many short updates next to zlib. A new NChecksum is made for every
 * pass, so no running value carries over from one to the next.
 */
#include "libs/utilities/NChecksum.h"
#include "platform/base/bench/SideBySide.h"

#include <benchmark/benchmark.h>
#include <string>
#include <zlib.h>

static void BM_ChecksumCRC32_64MiB(benchmark::State& state)
{
    // 64u << 20 is 67108864 bytes, which still fits the int32_t length that Update is given.
    const std::string data(64u << 20, '\x5a');
    for (auto _ : state) {
        NChecksum sum;
        sum.Update(data.data(), static_cast<int32_t>(data.size()));
        benchmark::DoNotOptimize(sum.GetValue());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_ChecksumCRC32_64MiB)->Unit(benchmark::kMillisecond);

// 1 MiB fed in pieces of range(0) bytes (1: Update(char)) against zlib's
// checksum of the whole buffer in one call.
static void BM_ChecksumPiecesVsZlib(benchmark::State& state)
{
    std::string data(1u << 20, '\0');
    // The product alone repeats every 256 bytes once cut to a char; the shifted term adds 1 per
    // 512 bytes, so byte 0 is 0 and byte 512 is 1.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 131 + (i >> 9));
    // Must divide 1048576 evenly, since the last Update also passes a full piece; 16 gives 65536
    // calls.
    const auto piece = static_cast<size_t>(state.range(0));
    const uint32_t type = state.range(1) == 0 ? NChecksum::kCRC32 : NChecksum::kAdler32;
    tvrk::bench::SideBySide(
        state,
        [&] {
            NChecksum sum(type);
            if (piece == 1)
                for (char c : data)
                    sum.Update(c);
            else
                for (size_t at = 0; at < data.size(); at += piece)
                    sum.Update(data.data() + at, static_cast<int32_t>(piece));
            benchmark::DoNotOptimize(sum.GetValue());
        },
        [&] {
            const auto* bytes = reinterpret_cast<const Bytef*>(data.data());
            const auto size = static_cast<uInt>(data.size());
            // The inner calls with a null buffer return zlib's starting values, 0 for CRC-32 and 1
            // for Adler-32.
            benchmark::DoNotOptimize(type == NChecksum::kCRC32
                                         ? crc32(crc32(0, nullptr, 0), bytes, size)
                                         : adler32(adler32(0, nullptr, 0), bytes, size));
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_ChecksumPiecesVsZlib)
    ->ArgNames({"piece", "adler"})
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({1, 1})
    ->Args({16, 1})
    ->UseManualTime();
