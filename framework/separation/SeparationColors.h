#pragma once
// The colour of a separation item in the models its colour filters start
// from: HSB and HSL bytes of an RGB colour, and CIE L*a*b* in floating point.

#include <cstdint>

// H, S, B bytes of R, G, B (the framework's integer hexcone).
void SepColorHSB(const uint8_t rgb[3], uint8_t hsb[3]);
// H, S, L bytes of R, G, B.
void SepColorHSL(const uint8_t rgb[3], uint8_t hsl[3]);
// CIE L*a*b* of XYZ on the scale 100, D65 white 95.047, 100, 108.883, in
// floating point (no clamping; f(t) = t^(1/3) above 0.008856, else 7.787 t +
// 16/116).
void XYZToLab(double x, double y, double z, float& l, float& a, float& b);
// L*, a*, b* of sRGB bytes (through XYZ).
void SepColorLab(const uint8_t rgb[3], float lab[3]);
