// Channel-port transfers of a 2048 x 1536 16-bit plane in 256 x 256 tiles, packed and
// interleaved, beside memcpy of the same bytes.

#include "platform/host/Host.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace tvrk::host;

constexpr int32_t kW = 2048, kH = 1536;

struct Fixture
{
    Fixture()
    {
        id = host.NewDocument(Document::kRGB, kW, kH, 16, 300.0, "bench");
        port = ChannelPorts::Make(id, ChannelPorts::Plane::DocumentChannel, 0, 0, true);
        std::vector<uint16_t> row(static_cast<size_t>(kW));
        auto& plane = host.FindDocument(id)->doc->MutableChannels()[0].plane;
        for (int32_t y = 0; y < kH; ++y) {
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
    const PixelMemoryDesc m{out.data(), kW * 16, 16, 0, 16};
    for (auto _ : state) {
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
    const PixelMemoryDesc m{out.data(), kW * 48, 48, 0, 16};
    for (auto _ : state) {
        VRect r{0, 0, kH, kW};
        benchmark::DoNotOptimize(suites::GetChannelPortsSuite()->ReadPixelsFromLevel(f.port, 0, &r, &m));
    }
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

// What a caller would do instead with the bytes already in one block.
void BM_MemcpySameBytes(benchmark::State& state)
{
    std::vector<uint16_t> a(size_t(kW) * kH, 7), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 2);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 2);
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

} // namespace
