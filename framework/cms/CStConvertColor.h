#pragma once
// The base of the process-wide colour converter: the conversion interface, fixed formula
// conversions of 8-bit colours between the framework's colour types (no profiles), and
// the conversions between 8-bit, 16-bit and float representations. Every constructor of
// the family makes the new object the current converter, which the St... functions of
// ColorConversion.h forward to; destroying the current converter leaves none.
//
// Colour records are converted in place: 8-bit colours are four bytes (CMYK as 255 minus
// the ink), 16-bit colours four values (Lab L x 100, a and b signed hundredths, gray
// 10000 - L x 100), float colours four components (ColorArithmetic.h).

#include "framework/cms/ColorConversionArgs.h"

#include <cstdint>

struct TImageRect;

// The base converter's rule from four 16-bit values to 4 bytes: RGB and CMYK the high
// bytes, HSB the hue in degrees (0..360, kept as its low byte) and the high bytes of S
// and B, Lab L x 255 / 10000 and (a + 12800) / 100 from signed hundredths, gray 255 -
// v x 255 / 10000 (integer divisions).
void Color16To8ByRule(const uint16_t color[4], uint8_t out[4], int16_t type);

class CStConvertColor
{
public:
    CStConvertColor();
    virtual ~CStConvertColor();
    CStConvertColor(const CStConvertColor&) = delete;
    CStConvertColor& operator=(const CStConvertColor&) = delete;

    // Base: float to bytes, Convert8BitColor, back to floats.
    virtual bool ConvertFloatColor(float color[4], const ColorConversionArgs& args);
    // Base: the high bytes, Convert8BitColor, each byte x 257.
    virtual bool Convert16BitColor(uint16_t color[4], const ColorConversionArgs& args);
    // Base: the formula conversion; the profile arguments are ignored. false for Lab to
    // CMYK and for gray to any other type.
    virtual bool Convert8BitColor(uint8_t color[4], const ColorConversionArgs& args);
    // Base: false.
    virtual bool ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args);
    virtual bool Color8To16(const uint8_t color[4], uint16_t out[4], int16_t type);
    virtual bool Color16To8(const uint16_t color[4], uint8_t out[4], int16_t type);
    virtual bool Color8ToFloat(const uint8_t color[4], float out[4], int16_t type);
    virtual bool ColorFloatTo8(const float color[4], uint8_t out[4], int16_t type);
    virtual bool Color16ToFloat(const uint16_t color[4], float out[4], int16_t type);
    virtual bool ColorFloatTo16(const float color[4], uint16_t out[4], int16_t type);

    // The current converter, or null.
    static CStConvertColor* GetCurrent();
    static void SetCurrent(CStConvertColor* converter);
};
