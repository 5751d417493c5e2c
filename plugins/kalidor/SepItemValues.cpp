/*
 * Converts between the numbers kept for separation items or picked colours and the forms that
 * dialogs and panes show. The scalar half turns contrast into level and back and builds the ink
 * text, all through one integer rounding helper. The colour half works in two stages: a record or
 * sample is first reduced to four bytes of its own colour type, and those bytes then go to RGB if
 * the caller asks. Both reducing functions build their result in a local buffer, so the caller's
 * bytes change only on success.
 */
#include "plugins/kalidor/SepItemValues.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/panes/ColorSpec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Half away from zero of a / b for b > 0.
int32_t RoundedQuotient(int64_t a, int64_t b)
{
    // Numerator and divisor are doubled so that half of an odd b stays a whole number, and
    // negatives are mirrored because integer division truncates toward zero. For 255 / 100 this is
    // (510 + 100) / 200 = 3; for -5 / 2 it is -((10 + 2) / 4) = -3.
    return static_cast<int32_t>(a >= 0 ? (2 * a + b) / (2 * b) : -((-2 * a + b) / (2 * b)));
}

uint8_t ClampByte(int64_t v)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
}

} // namespace

int32_t ContrastToLevel(int32_t contrast)
{
    // Nothing is clamped, so a contrast outside 0 to 100 leaves the byte range: 110 gives 255 -
    // 281 = -26.
    return 255 - RoundedQuotient(int64_t(contrast) * 255, 100);
}

int32_t LevelToContrast(int32_t level)
{
    // A whole contrast from 0 to 100 survives the trip through a level, but a level need not
    // survive the trip back: 255 and 254 both read as contrast 0.
    return 100 - RoundedQuotient(int64_t(level) * 100, 255);
}

std::string FormatInkReadout(const uint8_t* channelValues, const bool* enabled, int count)
{
    // 0 is full ink; the per-cent values are summed after rounding, as the read-out shows
    // them, so the total can exceed 100 when several inks overlap.
    auto inkPercent = [](uint8_t value) { return RoundedQuotient(int64_t(255 - value) * 100, 255); };
    uint8_t strongest = 255;
    int64_t total = 0;
    if (channelValues && enabled) {
        for (int i = 0; i < count; ++i) {
            if (!enabled[i])
                continue;
            strongest = std::min(strongest, channelValues[i]);
            total += inkPercent(channelValues[i]);
        }
    }
    return std::to_string(inkPercent(strongest)) + " / " + std::to_string(total) + "%";
}

bool PickedColorToBytes(const ColorSpec& spec, uint8_t bytes[4])
{
    if (!spec.data)
        return false;
    // Four bytes are copied whatever the colour type, so the data must hold four even for a type
    // with fewer channels.
    if (spec.kind < kColorSpecDepth || spec.depth == 8) {
        std::memcpy(bytes, spec.data, 4);
        return true;
    }
    if (spec.depth == 16) {
        const auto* v = static_cast<const uint16_t*>(spec.data);
        switch (spec.space) {
        case 1: // HSB: the hue onto the 8-bit circle, the others by their high bytes
            // Scaling instead of taking the high byte matters in mid-range: 32768 gives 127, where
            // the high byte would be 128.
            bytes[0] = static_cast<uint8_t>(uint32_t(v[0]) * 255 / 65535);
            bytes[1] = static_cast<uint8_t>(v[1] >> 8);
            bytes[2] = static_cast<uint8_t>(v[2] >> 8);
            bytes[3] = static_cast<uint8_t>(v[3] >> 8);
            return true;
        case 3: { // Lab in hundredths, a and b signed
            const auto* s = static_cast<const int16_t*>(spec.data);
            bytes[0] = ClampByte(int64_t(s[0]) * 255 / 10000);
            // The shift puts a neutral 0 at byte 128, -12800 at 0 and 12700 at 255; ClampByte
            // holds whatever lies beyond.
            bytes[1] = ClampByte((int64_t(s[1]) + 12800) / 100);
            bytes[2] = ClampByte((int64_t(s[2]) + 12800) / 100);
            bytes[3] = 0;
            return true;
        }
        case 4: { // grey as the ink's lightness in hundredths
            const auto* s = static_cast<const int16_t*>(spec.data);
            bytes[0] = ClampByte(255 - int64_t(s[0]) * 255 / 10000);
            bytes[1] = bytes[2] = bytes[3] = 0;
            return true;
        }
        default:
            for (int32_t i = 0; i < 4; ++i)
                bytes[i] = static_cast<uint8_t>(v[i] >> 8);
            return true;
        }
    }
    if (spec.depth == 32) {
        float c[4];
        std::memcpy(c, spec.data, sizeof c);
        ColorFloatToBytes(c, bytes, spec.space);
        return true;
    }
    return false;
}

const char* PickedColorProfileName(const ColorSpec& spec)
{
    // The result points into the record, so it is valid only as long as the record is.
    return std::memchr(spec.profileName, 0, sizeof spec.profileName) ? spec.profileName : "";
}

bool ColorBytesToRGB(uint8_t bytes[4], int16_t type)
{
    if (type == 0)
        return true;
    uint8_t c[4];
    // The converter works on a copy, so a refusal cannot leave the caller with half-converted
    // bytes.
    std::memcpy(c, bytes, 4);
    if (!StConvertColor8(c, ColorConversionArgs(type, 0)))
        return false;
    std::memcpy(bytes, c, 4);
    return true;
}

// A colour the converter cannot take to RGB is no colour for the panes: they would read
// another type's bytes as RGB.
bool ReduceSampleTo8(const ColorSpec& spec, uint8_t bytes[4], bool toRGB)
{
    uint8_t reduced[4];
    if (!PickedColorToBytes(spec, reduced) || (toRGB && !ColorBytesToRGB(reduced, spec.space)))
        return false;
    std::memcpy(bytes, reduced, 4);
    return true;
}

bool SampleColorSpec(const EyedropperSample& sample, ColorSpec& spec, uint8_t bytes[4])
{
    if (!sample.values)
        return false;
    std::memcpy(bytes, sample.values, 4);
    spec = ColorSpec{};
    spec.kind = kColorSpecBytes;
    spec.data = bytes;
    spec.space = sample.colorType;
    spec.depth = 8;
    // The copy below takes its length from the record's array, so both name arrays must have the
    // same size.
    static_assert(sizeof spec.profileName == sizeof sample.profileName);
    std::memcpy(spec.profileName, sample.profileName, sizeof spec.profileName);
    // Ends a name that fills the whole array, at the cost of its last character.
    spec.profileName[sizeof spec.profileName - 1] = 0;
    return true;
}

bool ReduceSampleTo8(const EyedropperSample& sample, uint8_t bytes[4], bool toRGB)
{
    if (!sample.values)
        return false;
    uint8_t reduced[4];
    std::memcpy(reduced, sample.values, 4);
    if (toRGB && !ColorBytesToRGB(reduced, sample.colorType))
        return false;
    std::memcpy(bytes, reduced, 4);
    return true;
}
