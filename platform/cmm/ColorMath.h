// Conversions between colour spaces without profiles (the direct transforms):
// device spaces meet in RGB, colorimetric spaces in Lab, and the two groups meet
// through the built-in sRGB profile.
#pragma once

#include "platform/cmm/PixelFormat.h"

namespace jovcmm {

class ColorMath
{
public:
    // True when a direct transform can take the one space to the other.
    static bool CanConvert(Space from, Space to);

    // Canonical floats of `from` to canonical floats of `to`, count pixels.
    // `scratch` holds at least 3 * count floats.
    static void Convert(Space from, const float* in, Space to, float* out, int count, float* scratch);

    // Bradford adaptation of XYZ triples from one white to another (any common scale).
    static void Adapt(const float* xyz, const float* sourceWhite, float* out, const float* destinationWhite,
                      int count);
};

} // namespace jovcmm
