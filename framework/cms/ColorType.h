#pragma once
// The framework's colour types and rendering intents, as every converter, setting and
// record of the colour-management layer numbers them.

#include <cstdint>

enum ColorType : int16_t {
    kColorRGB = 0,
    kColorHSB = 1,
    kColorCMYK = 2, // 8-bit CMYK is kept as 255 minus the ink
    kColorLab = 3,
    kColorGray = 4,
    kColorHSL = 5,
    kColorXYZ = 6
};

enum RenderingIntent : int32_t {
    kIntentPerceptual = 0,
    kIntentSaturation = 1,
    kIntentRelative = 2,
    kIntentAbsolute = 3
};
