// The ink channel filter's steps over 4 Mpixels with 8 inks, called through the
// filter's step pointers as the coloration filter calls them (items = pixels), beside
// LittleCMS transforming the same pixels from one channel into three; and the
// coloration item's gradient cache on its hit path (items = lookups).
#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <memory>
#include <string>
#include <vector>

#include "libs/color/NColorationItem.h"
#include "libs/color/NInkChannelFilter.h"

namespace {

// Measures three things: the filter's prepare and apply steps for two methods at 8 and 16 bits,
// LittleCMS turning grey into sRGB, and repeated gradient lookups. RunSteps builds an item from
// XML text, makes a filter from it, fetches the step pointers and amounts once, then drives them
// pixel by pixel. RunLittleCMS starts from the same sample pattern but converts the whole buffer
// in one call. The lookup run asks every item for its gradient once before timing starts.
constexpr size_t kPixels = 4u << 20;
constexpr int32_t kInks = 8;

NColorationItem InkItem(const char* method)
{
    std::string text =
        std::string("<ColorationItem ChannelNo=\"1\" Opacity=\"200\" Method=\"") + method + "\"><InkLevels>";
    // Each head gets its own level, 30 for ID 1 up to 240 for ID 8, so all of them stay within 8
    // bits.
    for (int32_t id = 1; id <= kInks; ++id)
        text += "<Head ID=\"" + std::to_string(id) + "\" Level=\"" + std::to_string(30 * id) + "\"/>";
    text += "</InkLevels></ColorationItem>";
    return NColorationItem(text.c_str(), static_cast<uint32_t>(text.size()), nullptr, nullptr, nullptr, 1);
}

// T sets the width of the buffers while the filter learns it from depth, so the two must agree:
// uint8_t with 8, uint16_t with 16.
template <typename T> void RunSteps(benchmark::State& state, const char* method, int32_t depth)
{
    // The same IDs that InkItem writes. Raising kInks without extending this list would leave
    // zeros at its end.
    const int32_t ids[kInks] = {1, 2, 3, 4, 5, 6, 7, 8};
    const NColorationItem item = InkItem(method);
    const NInkChannelFilter filter(item, ids, kInks, depth, NInkChannelFilter::kFlagKeepSample);
    std::vector<T> samples(kPixels);
    // The multiplier is odd, so the low byte runs through all 256 values before it repeats: 0,
    // 177, 98 and so on. The samples are therefore spread out, yet equal in every run.
    for (size_t i = 0; i < kPixels; ++i)
        samples[i] = static_cast<T>(i * 2654435761u);
    // Every ink starts at the type's maximum, 255 or 65535. The cast is needed because ~ promotes
    // to int and gives -1. The buffer is not refilled between passes, so each pass works on what
    // the one before left.
    std::vector<T> inks(kPixels * kInks, static_cast<T>(~T(0)));
    const NInkChannelFilter::PrepareStep prepare = filter.GetPrepareStep();
    const NInkChannelFilter::ApplyStep apply = filter.GetApplyStep();
    // Read before timing, so the loop measures the two steps and not GetAmount.
    int32_t amounts[kInks];
    for (int32_t i = 0; i < kInks; ++i)
        amounts[i] = filter.GetAmount(i);
    for (auto _ : state) {
        for (size_t i = 0; i < kPixels; ++i) {
            // Widened into a local for the two steps, so samples keeps its values for the next
            // pass.
            uint32_t sample = samples[i];
            prepare(sample);
            // Inks are interleaved: pixel 2 has its eight values from index 16.
            apply(sample, &inks[i * kInks], amounts, kInks);
        }
        benchmark::DoNotOptimize(inks.data());
        // Together with the escaped pointer above, this makes the compiler carry out the writes to
        // inks in every pass.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPixels));
    state.SetLabel("items = pixels");
}

void BM_InkFilter_Additive8(benchmark::State& state)
{
    RunSteps<uint8_t>(state, "Add", 8);
}
BENCHMARK(BM_InkFilter_Additive8)->Unit(benchmark::kMillisecond);

void BM_InkFilter_Additive16(benchmark::State& state)
{
    RunSteps<uint16_t>(state, "Add", 16);
}
BENCHMARK(BM_InkFilter_Additive16)->Unit(benchmark::kMillisecond);

void BM_InkFilter_Covering8(benchmark::State& state)
{
    RunSteps<uint8_t>(state, "Pigment", 8);
}
BENCHMARK(BM_InkFilter_Covering8)->Unit(benchmark::kMillisecond);

void BM_InkFilter_Covering16(benchmark::State& state)
{
    RunSteps<uint16_t>(state, "Pigment", 16);
}
BENCHMARK(BM_InkFilter_Covering16)->Unit(benchmark::kMillisecond);

// LittleCMS: the same pixels from grey into sRGB in one call.
template <typename T> void RunLittleCMS(benchmark::State& state, cmsUInt32Number in, cmsUInt32Number out)
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE gray = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsHPROFILE rgb = cmsCreate_sRGBProfile();
    // The formats must describe T, as the buffers are handed over untyped: uint8_t goes with the
    // 8-bit formats, uint16_t with the 16-bit ones.
    cmsHTRANSFORM t = cmsCreateTransform(gray, in, rgb, out, INTENT_PERCEPTUAL, 0);
    std::vector<T> source(kPixels);
    for (size_t i = 0; i < kPixels; ++i)
        source[i] = static_cast<T>(i * 2654435761u);
    std::vector<T> target(kPixels * 3);
    for (auto _ : state) {
        cmsDoTransform(t, source.data(), target.data(), static_cast<cmsUInt32Number>(kPixels));
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPixels));
    state.SetLabel("items = pixels");
    cmsDeleteTransform(t);
    cmsCloseProfile(rgb);
    cmsCloseProfile(gray);
    cmsFreeToneCurve(gamma);
}

void BM_LittleCMS_GrayToRGB8(benchmark::State& state)
{
    RunLittleCMS<uint8_t>(state, TYPE_GRAY_8, TYPE_RGB_8);
}
BENCHMARK(BM_LittleCMS_GrayToRGB8)->Unit(benchmark::kMillisecond);

void BM_LittleCMS_GrayToRGB16(benchmark::State& state)
{
    RunLittleCMS<uint16_t>(state, TYPE_GRAY_16, TYPE_RGB_16);
}
BENCHMARK(BM_LittleCMS_GrayToRGB16)->Unit(benchmark::kMillisecond);

// Twelve items, each asked for its cached gradient once per round after the first fill.
void BM_GradientCache_Hit12Items(benchmark::State& state)
{
    std::vector<std::unique_ptr<NColorationItem>> items;
    for (int32_t i = 0; i < 12; ++i) {
        // Held by pointer, so an item and its cached gradient stay where they are when the vector
        // grows.
        items.push_back(std::make_unique<NColorationItem>(1, nullptr));
        items.back()->SetInt("ChannelNo", i);
        items.back()->SetInt("Opacity", 100 + i * 10);
        // Fills the cache before timing; without it the first timed round would include the fills.
        items.back()->GetCachedGradient(nullptr);
    }
    for (auto _ : state)
        for (const auto& item : items)
            benchmark::DoNotOptimize(&item->GetCachedGradient(nullptr));
    // One iteration visits all 12 items, so 1000 iterations count as 12000 lookups.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * items.size()));
    state.SetLabel("items = lookups");
}
BENCHMARK(BM_GradientCache_Hit12Items);

} // namespace
