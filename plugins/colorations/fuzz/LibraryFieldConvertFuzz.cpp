// Any bytes as a value written into a colour-library field: the first byte picks the
// routine (bits 0-2: the three colour and three gradient depths), the source code (bits
// 3-7 with the first code of a block: XML colour or gradient, colours and tables of
// every depth and space) and the profiles; the rest is the source, as long as it is.
// Nothing may be read past the source nor written past the field.
#include "plugins/colorations/library/LibraryFieldConvert.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kCodes[] = {142, 143, 100, 101, 102, 103, 104, 105, 106, 107, 109, 110, 114, 116, 117, 121,
                              123, 124, 128, 130, 131, 135, 137, 138, 99,  141, 120, 113, 134, 127, 108, 144};

using Routine = bool (*)(uint8_t*, const void*, uint8_t, uint8_t, const char*, const char*,
                         const FieldConversionLimits&);

struct Target
{
    Routine routine;
    uint8_t code;
    size_t size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    static const Target kTargets[] = {
        {ConvertToColorField8, 102, 4},        {ConvertToColorField16, 117, 8},
        {ConvertToColorField32, 128, 16},      {ConvertToGradientField8, 109, 1504},
        {ConvertToGradientField16, 124, 2528}, {ConvertToGradientField32, 135, 4576},
        {ConvertToColorField8, 100, 4},        {ConvertToGradientField8, 107, 1280},
    };
    const Target& target = kTargets[data[0] & 7];
    const uint8_t code = kCodes[(data[0] >> 3) & 31];
    // The source in a buffer of exactly its size, so an over-read is seen.
    std::vector<uint8_t> source(data + 1, data + size);
    const bool withProfiles = (data[0] & 0x80) != 0 && size % 3 == 0;
    FieldConversionLimits limits;
    limits.sourceSize = source.size();
    limits.outputSize = target.size;
    std::vector<uint8_t> field(target.size + 16, 0xA5);
    const uint8_t* start = source.empty() ? nullptr : source.data();
    (void)target.routine(field.data(), start, code, target.code, withProfiles ? "sRGB IEC61966-2.1" : "",
                         withProfiles ? "Generic CMYK Profile" : "", limits);
    for (size_t i = target.size; i < field.size(); ++i)
        if (field[i] != 0xA5)
            std::abort();
    return 0;
}
