// The hot conversions: a million RGB pixels to 16-bit Lab through a transform from
// the converters' LRU cache, and 16-bit host CMYK (recoded for LittleCMS) to RGB.
#include "platform/cmm/jovCMM.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kPixels = 1024 * 1024;

// Each benchmark builds one before its timed loop, so opening the cache and the profiles is not
// measured. It must outlive the transforms, since closing them takes the cache.
struct Setup
{
    jovCMMTransformCache cache = jovCMM_CreateLRUTransformCache(20);
    jovCMMProfile srgb = jovCMM_LoadProfileFromFile("@sRGB");
    jovCMMProfile lab = jovCMM_LoadProfileFromFile("@CIELAB");
    jovCMMProfile cmyk = jovCMM_LoadProfileFromFile("@EuroscaleCoated");
    ~Setup()
    {
        jovCMM_DeleteLRUTransformCache(&cache);
        jovCMM_CloseProfile(&srgb);
        jovCMM_CloseProfile(&lab);
        jovCMM_CloseProfile(&cmyk);
    }
};

void BM_RGB8ToLab16Cached(benchmark::State& state)
{
    Setup s;
    std::vector<uint8_t> rgb(static_cast<size_t>(kPixels) * 3);
    // Bits 24 to 31 of the product scatter neighbouring samples, yet give the same data on every
    // run: i = 1 gives 158 and i = 2 gives 60.
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
    std::vector<uint16_t> lab(static_cast<size_t>(kPixels) * 3);
    const jovCMMProfile chain[2] = {s.srgb, s.lab};
    const int intent = 2;
    for (auto _ : state) {
        // As a converter does per tile: fetch the transform from the cache, convert, close.
        jovCMMTransform t = jovCMM_CreateProfileColorTrans2(chain, &intent, 2, 1, 0.0, 0, 8, s.cache);
        const int status = jovCMM_ConvertColors(t, rgb.data(), 8, lab.data(), 27, kPixels, nullptr);
        jovCMM_CloseTransform(&t, s.cache);
        if (status != 0)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(lab.data());
    }
    state.SetItemsProcessed(state.iterations() * kPixels);
}
BENCHMARK(BM_RGB8ToLab16Cached)->Unit(benchmark::kMillisecond);

void BM_HostCMYK16ToRGB16(benchmark::State& state)
{
    Setup s;
    // A quarter of the pixels at four channels each makes 1,048,576 input samples.
    const int pixels = kPixels / 4;
    std::vector<uint16_t> cmyk(static_cast<size_t>(pixels) * 4);
    // The remainder keeps samples within 0 to 32768 inclusive, not the full 16-bit range: i = 1
    // gives 40503 after the shift, stored as 7734.
    for (size_t i = 0; i < cmyk.size(); ++i)
        cmyk[i] = static_cast<uint16_t>(((i * 2654435761u) >> 16) % 32769);
    std::vector<uint16_t> rgb(static_cast<size_t>(pixels) * 3);
    const jovCMMProfile chain[2] = {s.cmyk, s.srgb};
    const int intent = 0;
    // Made once ahead of the loop, so unlike the RGB benchmark the timing leaves out fetching and
    // closing the handle.
    jovCMMTransform t = jovCMM_CreateProfileColorTrans2(chain, &intent, 2, 1, 0.0, 0, 16, s.cache);
    for (auto _ : state) {
        if (jovCMM_ConvertColors(t, cmyk.data(), 40, rgb.data(), 39, pixels, nullptr) != 0)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(rgb.data());
    }
    jovCMM_CloseTransform(&t, s.cache);
    // Counts pixels, not samples, so the reported rate compares directly with the RGB benchmark
    // despite the smaller buffer.
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(BM_HostCMYK16ToRGB16)->Unit(benchmark::kMillisecond);

} // namespace
