// A 256-level 16-bit RGB table written into a 16-bit Lab gradient field through two real
// profiles (sRGB to the Lab profile), as an import does for every record, beside one
// bare LittleCMS cmsDoTransform of the same 256 levels with a transform made beforehand:
// x_anchor shows what building the ramp, its transform and its table costs per call.
#include "platform/base/bench/SideBySide.h"
#include "plugins/colorations/library/LibraryFieldConvert.h"

#include <lcms2.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

std::vector<uint8_t> RgbTable16()
{
    std::vector<uint8_t> table(2304, 0);
    for (int level = 0; level < 256; ++level)
        for (int slot = 0; slot < 3; ++slot) {
            const uint16_t v = static_cast<uint16_t>((level * 257 + slot * 9000) & 0xFFFF);
            table[size_t(level * 8 + slot * 2)] = static_cast<uint8_t>(v);
            table[size_t(level * 8 + slot * 2 + 1)] = static_cast<uint8_t>(v >> 8);
        }
    for (int level : {0, 64, 128, 255})
        table[size_t(2048 + level)] = 255;
    return table;
}

void BM_GradientField16ThroughTwoProfiles(benchmark::State& state)
{
    const std::vector<uint8_t> source = RgbTable16();
    std::vector<uint8_t> field(2528);
    FieldConversionLimits limits;
    limits.sourceSize = source.size();
    limits.outputSize = field.size();

    cmsHPROFILE rgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform = cmsCreateTransform(rgb, TYPE_RGBA_16, lab, TYPE_Lab_16, INTENT_PERCEPTUAL, 0);
    std::vector<uint16_t> in(256 * 4), out(256 * 3);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint16_t>(source[i * 2] | (source[i * 2 + 1] << 8));

    tvrk::bench::SideBySide(
        state,
        [&] {
            if (!ConvertToGradientField16(field.data(), source.data(), 121, 124, "sRGB IEC61966-2.1",
                                          "Generic Lab Profile", limits))
                throw std::runtime_error("not written");
            benchmark::DoNotOptimize(field.data());
        },
        [&] {
            cmsDoTransform(transform, in.data(), out.data(), 256);
            benchmark::DoNotOptimize(out.data());
        });
    cmsDeleteTransform(transform);
    cmsCloseProfile(lab);
    cmsCloseProfile(rgb);
}

} // namespace

BENCHMARK(BM_GradientField16ThroughTwoProfiles)->UseManualTime()->Unit(benchmark::kMicrosecond);
