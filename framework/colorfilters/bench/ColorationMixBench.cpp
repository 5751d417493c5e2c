// The coloration mixer (NColorationFilter::MixRect) over 2048 x 2048 pixels of 8 ink
// channels: 8-bit RGB Methods, Production and ProductionPigment, 16-bit RGB, and
// Abstract (XYZ floating point). Beside it, in the same run, libvips doing comparable
// per-pixel work a user would write instead: each ink through a colour look-up table
// (vips_maplut) multiplied into the result, at the same sample depth.

#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/tests/ColorationFixtures.h"
#include "platform/base/bench/SideBySide.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int32_t kSide = 2048;
constexpr int kInks = 8;

// Called at the start of each Mix, but the function-local static lets libvips initialise only once
// per process. With the operation cache at 0, libvips cannot hand back the result of an earlier
// identical call, so each iteration computes again; concurrency 1 keeps its evaluation to a single
// worker thread.
void StartVips()
{
    static const bool started = [] {
        const bool ok = VIPS_INIT("tvrk_coloration_mix_bench") == 0;
        vips_cache_set_max(0);
        vips_concurrency_set(1);
        return ok;
    }();
    (void)started;
}

// Builds one buffer per sample type on first use and shares it between the benchmarks of that
// depth. The fixed seed gives each run the same ink values.
template <typename T> std::vector<T>& Inks()
{
    static std::vector<T> inks = [] {
        std::vector<T> data(static_cast<size_t>(kSide) * kSide * kInks);
        std::mt19937 random(5);
        for (T& v : data)
            v = static_cast<T>(random() & (sizeof(T) == 1 ? 0xFF : 0xFFFF));
        return data;
    }();
    return inks;
}

// Eight inks through 256- or 65,536-entry RGB tables, multiplied together.
void VipsMix(int depth, const void* inks, std::vector<uint8_t>& out)
{
    const int levels = depth == 8 ? 256 : 65536;
    const VipsBandFormat format = depth == 8 ? VIPS_FORMAT_UCHAR : VIPS_FORMAT_USHORT;
    static std::vector<uint16_t> table16;
    static std::vector<uint8_t> table8;
    // One test guards both tables, so they must be filled together. Entry n holds n in all three
    // bands: indices 6, 7 and 8 divide by 3 to 2.
    if (table8.empty()) {
        table8.resize(256 * 3);
        table16.resize(65536 * 3);
        for (size_t i = 0; i < table8.size(); ++i)
            table8[i] = static_cast<uint8_t>(i / 3);
        for (size_t i = 0; i < table16.size(); ++i)
            table16[i] = static_cast<uint16_t>(i / 3);
    }
    // Each image created below is entered here exactly once, because each entry gives up one
    // reference at the end.
    std::vector<VipsImage*> made;
    const size_t sampleBytes = depth == 8 ? 1 : 2;
    // libvips does not copy this memory, so the inks and the static tables have to outlive the
    // images made over them.
    VipsImage* in = vips_image_new_from_memory(inks, static_cast<size_t>(kSide) * kSide * kInks * sampleBytes,
                                               kSide, kSide, kInks, format);
    // The table is an image of levels by 1 with three bands, so mapping a one-band ink through it
    // yields an RGB image. The length is in bytes, hence the doubling for 16-bit entries.
    VipsImage* lut =
        depth == 8 ? vips_image_new_from_memory(table8.data(), table8.size(), levels, 1, 3, format)
                   : vips_image_new_from_memory(table16.data(), table16.size() * 2, levels, 1, 3, format);
    made.push_back(in);
    made.push_back(lut);
    VipsImage* acc = nullptr;
    // Brings a product of two samples back to the sample range: 255 * 255 / 255 is 255 again, and
    // 128 * 128 / 255 is about 64.
    const double scale = 1.0 / (depth == 8 ? 255.0 : 65535.0);
    for (int i = 0; i < kInks; ++i) {
        VipsImage* band = nullptr;
        VipsImage* mapped = nullptr;
        vips_extract_band(in, &band, i, nullptr);
        vips_maplut(band, &mapped, lut, nullptr);
        made.push_back(band);
        made.push_back(mapped);
        // The first ink starts the product unscaled, so eight inks need seven multiplications. acc
        // only borrows an image already in made and must not be added again.
        if (acc == nullptr) {
            acc = mapped;
        } else {
            VipsImage* product = nullptr;
            VipsImage* scaled = nullptr;
            vips_multiply(acc, mapped, &product, nullptr);
            vips_linear1(product, &scaled, scale, 0.0, nullptr);
            made.push_back(product);
            made.push_back(scaled);
            acc = scaled;
        }
    }
    VipsImage* cast = nullptr;
    vips_cast(acc, &cast, format, nullptr);
    made.push_back(cast);
    size_t size = 0;
    // libvips evaluates lazily: the calls above mostly describe a pipeline, and the pixels are
    // computed here. The images must therefore stay referenced until this returns.
    void* memory = vips_image_write_to_memory(cast, &size);
    if (memory != nullptr && size <= out.size())
        std::memcpy(out.data(), memory, size);
    g_free(memory);
    for (VipsImage* image : made)
        g_object_unref(image);
}

// Sets the filter up once, outside the timed part, then times MixRect against VipsMix over the
// same inks. The depth applies to the ink samples; the filter's output depth is asked for
// separately.
void Mix(benchmark::State& state, const char* simulation, int16_t depth)
{
    StartVips();
    auto coloration =
        colorationtest::Coloration(kSpaceRGB, {{"SimulationType", simulation}, {"MaxInk", "2295"}});
    for (int i = 0; i < kInks; ++i) {
        // Gives each ink its own colour without leaving the byte range: ink 7 gets 210, 45, 230.
        // Inks 3 and 7 are added, the other six multiplied.
        const uint8_t c = static_cast<uint8_t>(30 * i);
        coloration->AddItem(
            colorationtest::Item(i, i % 4 == 3 ? "Add" : "Multiply",
                                 {c, static_cast<uint8_t>(255 - c), static_cast<uint8_t>(90 + 20 * i)}),
            false);
    }
    NColorationFilter filter;
    if (filter.Setup(*coloration, nullptr, kSpaceRGB, depth, 0, 0x7) != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    const int32_t sampleBytes = depth == 8 ? 1 : 2;
    void* inks =
        depth == 8 ? static_cast<void*>(Inks<uint8_t>().data()) : static_cast<void*>(Inks<uint16_t>().data());
    NImageDesc source;
    source.width = source.height = kSide;
    source.depth = depth;
    source.channels = kInks;
    source.sampleStep = sampleBytes;
    source.columnStep = kInks * sampleBytes;
    source.rowStep = kSide * kInks * sampleBytes;
    source.data = inks;
    // The work depth is known only after Setup and may differ from the ink depth, so the
    // destination's buffer and steps all derive from it. A depth of 32 would mean 4-byte samples
    // and 12-byte pixels.
    const int32_t workBytes = filter.GetWorkDepth() / 8;
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 3 * workBytes);
    NImageDesc destination = source;
    destination.depth = filter.GetWorkDepth();
    destination.channels = 3;
    destination.sampleStep = workBytes;
    destination.columnStep = 3 * workBytes;
    destination.rowStep = kSide * 3 * workBytes;
    destination.data = out.data();
    // VipsMix casts back to the ink depth, so this buffer is sized by sampleBytes, not workBytes;
    // a larger result would not be copied.
    std::vector<uint8_t> anchorOut(static_cast<size_t>(kSide) * kSide * 3 * sampleBytes);
    tvrk::bench::SideBySide(
        state,
        [&] {
            if (NColorationFilter::MixRect(filter, &source, nullptr, &destination) != 0)
                state.SkipWithError("mix failed");
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            VipsMix(depth, inks, anchorOut);
            benchmark::DoNotOptimize(anchorOut.data());
        });
    // One iteration counts as 2048 * 2048 / 1e6, about 4.19 million pixels, and kIsRate divides
    // the total by time.
    state.counters["Mpixel/s"] = benchmark::Counter(
        static_cast<double>(kSide) * kSide / 1e6 * state.iterations(), benchmark::Counter::kIsRate);
}

void MixMethodsRGB8(benchmark::State& state)
{
    Mix(state, "Methods", 8);
}
void MixMethodsRGB16(benchmark::State& state)
{
    Mix(state, "Methods", 16);
}
void MixProductionRGB8(benchmark::State& state)
{
    Mix(state, "Production", 8);
}
void MixProductionPigmentRGB8(benchmark::State& state)
{
    Mix(state, "ProductionPigment", 8);
}
void MixAbstractXYZ(benchmark::State& state)
{
    Mix(state, "Abstract", 16);
}
// Manual time makes the library count the durations reported to it instead of timing the whole
// loop.
BENCHMARK(MixMethodsRGB8)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(MixMethodsRGB16)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(MixProductionRGB8)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(MixProductionPigmentRGB8)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(MixAbstractXYZ)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
