// Conversion, comparison and number round trips of NString: the XML and path
// code compares and converts texts constantly.
#include "libs/utilities/NString.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 64 KiB of UTF-8 text with Latin-1 letters mixed in (every character fits Latin-1).
std::string MixedUtf8(size_t bytes)
{
    const std::string words[] = {"Gr\xC3\xBC\xC3\x9F"
                                 "e ",
                                 "caf\xC3\xA9 ", "print ", "na\xC3\xAFve ", "design "};
    std::string text;
    for (size_t i = 0; text.size() < bytes; ++i)
        text += words[i % 5];
    text.resize(bytes);
    while ((static_cast<unsigned char>(text.back()) & 0xC0) == 0x80 ||
           static_cast<unsigned char>(text.back()) >= 0xC0)
        text.back() = 'x'; // do not end inside a character
    return text;
}

void BM_ConvertUtf8Latin1RoundTrip(benchmark::State& state)
{
    const std::string text = MixedUtf8(64 * 1024);
    for (auto _ : state) {
        NString s(text, 4);
        s.ConvertTo(2);
        s.ConvertTo(4);
        benchmark::DoNotOptimize(s.GetStdString().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ConvertUtf8Latin1RoundTrip);

void BM_CompareSameEncoding(benchmark::State& state)
{
    const NString a(std::string("Interface.DialogPosition.Trap_A"), 4);
    const NString b(std::string("Interface.DialogPosition.Trap_B"), 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Compare(b));
}
BENCHMARK(BM_CompareSameEncoding);

void BM_CompareDifferentEncodingASCII(benchmark::State& state)
{
    const NString a(std::string("Interface.DialogPosition.Trap_A"), 4);
    const NString b(std::string("Interface.DialogPosition.Trap_B"), 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Compare(b));
}
BENCHMARK(BM_CompareDifferentEncodingASCII);

void BM_CompareDifferentEncodingAccented(benchmark::State& state)
{
    // 32 bytes of UTF-8 against the same text in Latin-1.
    const NString a(std::string("Farbt\xC3\xB6ne f\xC3\xBCr Gr\xC3\xBC\xC3\x9F"
                                "e Caf\xC3\xA9s"),
                    4);
    NString b(a);
    b.ConvertTo(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.Compare(b));
}
BENCHMARK(BM_CompareDifferentEncodingAccented);

void BM_DoubleRoundTrip(benchmark::State& state)
{
    NString s;
    double value = 1234.5678;
    for (auto _ : state) {
        s.SetDouble(value);
        value = s.ToDouble() + 0.25;
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_DoubleRoundTrip);

} // namespace
