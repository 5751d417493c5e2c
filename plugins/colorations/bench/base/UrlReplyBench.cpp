// URL replies: a 64 MiB reply fed to NURL's reply writer in the 16 KiB pieces libcurl
// hands over, beside the same pieces appended to a std::string (what a user would write).
// x_anchor is NURL's time over the string's; it stays near 1 as the reply grows when the
// append is linear.
#include "platform/base/bench/SideBySide.h"
#include "plugins/colorations/base/NURL.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_ReplyAppendedInPieces(benchmark::State& state)
{
    const size_t total = static_cast<size_t>(state.range(0)) << 20;
    constexpr size_t kPiece = 16384;
    std::vector<char> piece(kPiece);
    for (size_t i = 0; i < kPiece; ++i)
        piece[i] = static_cast<char>('a' + i % 26);
    tvrk::bench::SideBySide(
        state,
        [&] {
            NURL url;
            url.BeginTransfer(nullptr, nullptr, nullptr, nullptr);
            for (size_t done = 0; done < total; done += kPiece)
                if (NURL::WriteReply(piece.data(), 1, kPiece, &url) != kPiece)
                    state.SkipWithError("the reply writer refused a piece");
            benchmark::DoNotOptimize(url.GetReplyData());
        },
        [&] {
            std::string reply;
            for (size_t done = 0; done < total; done += kPiece)
                reply.append(piece.data(), kPiece);
            benchmark::DoNotOptimize(reply.data());
        });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * total));
}
BENCHMARK(BM_ReplyAppendedInPieces)->Arg(8)->Arg(64)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
