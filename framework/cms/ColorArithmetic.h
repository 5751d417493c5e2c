#pragma once
// The colour arithmetic of the framework: pure conversions between 8-bit, 16-bit and
// float representations and between colour models, with the exact rounding the
// converters, panes, filters and previews rely on. No profiles are involved.
//
// Colour types (space codes) as in ColorType.h: 0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 gray,
// 5 HSL, 6 XYZ. Bytes of Lab: L x 255 / 100, a + 128, b + 128. 8-bit CMYK is kept as
// 255 minus the ink. Hue, saturation, brightness and lightness bytes run 0..255 (a hue
// of 255 is the colour of hue 0). "Rounded" means half away from zero.

#include <cstdint>

// Float components to 4 bytes: modes 0 and 1 three bytes round(x x 255); mode 3
// round(L x 255 / 100), round(a + 128), round(b + 128); any other mode four bytes
// round(x x 255); each result kept as its low byte. Returns the last byte written.
uint8_t ColorFloatToBytes(const float components[4], uint8_t bytes[4], int16_t mode);
// 4 bytes to float components: spaces 0 and 1 three values / 255; space 3 L = byte x
// 100 / 255, a = byte - 128, b = byte - 128; any other space four values / 255. A fourth
// component a space does not use is left as it was.
void Color8ToComponents(const uint8_t bytes[4], float components[4], int16_t space);
// Four 16-bit values to floats: spaces 0 and 1 three values / 65535; space 3 L = v x 100
// / 65535, a = v / 257 - 128, b likewise; any other space four values / 65535.
void Color16ToComponents(const uint16_t values[4], float components[4], int16_t space);
// Floats to four 16-bit values, the inverse of Color16ToComponents, rounded and limited
// to 0..65535 (components outside their ranges give the nearest end, never a wrapped value).
void ComponentsToColor16(const float components[4], uint16_t values[4], int16_t space);

// HSV bytes to RGB by the six-sector formula (fractions dropped); hue 255 is hue 0.
void HSVByteToRGB(uint8_t h, uint8_t s, uint8_t v, uint8_t& r, uint8_t& g, uint8_t& b);
// HSV components 0..1 to RGB bytes by the six-sector formula, each x 255 rounded half away
// from zero; a hue of 1 is hue 0.
void HSVFloatToRGB(double h, double s, double v, uint8_t rgb[3]);
// RGBToHSB, RGBToHSL and RGBToHSL8 live in libs/color/HueArithmetic.h.
// HSL components 0..1 to RGB components 0..1 (the hue-to-RGB ramp at h + 1/3, h and
// h - 1/3), before any rounding.
void HSLToRGBUnit(double h, double s, double l, double rgb[3]);
// HSL bytes to RGB bytes in doubles, rounded.
void HSLToRGB(uint8_t h, uint8_t s, uint8_t l, uint8_t& r, uint8_t& g, uint8_t& b);
// sRGB bytes to XYZ on the scale 100 (IEC 61966-2-1).
void RGBToXYZ(uint8_t r, uint8_t g, uint8_t b, double& x, double& y, double& z);
// XYZ (scale 100) to sRGB bytes: single-precision matrix and companding, x 255 + 0.5,
// clamped to 0..255; a channel that comes out NaN gives 0.
void XYZToRGB8(float x, float y, float z, uint8_t& r, uint8_t& g, uint8_t& b);
// XYZ (scale 100) to Lab bytes with the D65 white 95.047, 100, 108.883.
void XYZToLab8(double x, double y, double z, uint8_t& l, uint8_t& a, uint8_t& b);
// Lab bytes to XYZ floats on the scale 100, D65 white.
void LabToXYZ(uint8_t l8, uint8_t a8, uint8_t b8, float& x, float& y, float& z);

// The naive formulas between RGB bytes and CMYK bytes (255 - ink), truncated.
void RGBToCMYK8(const uint8_t rgb[3], uint8_t cmyk[4]);
void CMYKToRGB8(const uint8_t cmyk[4], uint8_t rgb[3]);
// Luminance R x 0.299 + 0.5 + G x 0.587 + B x 0.114, truncated.
uint8_t RGBToGray8(uint8_t r, uint8_t g, uint8_t b);
// The ink formula from CMYK bytes (255 - ink) to a gray byte.
uint8_t CMYKToGray8(const uint8_t cmyk[4]);
