/*
 * Converts RGB bytes to HSB and HSL through the shared colour arithmetic, and to L*a*b* by way of
 * XYZ.
 */
#include "framework/separation/SeparationColors.h"

#include "framework/cms/ColorArithmetic.h"
#include "libs/color/HueArithmetic.h"

#include <cmath>

void SepColorHSB(const uint8_t rgb[3], uint8_t hsb[3])
{
    RGBToHSB(rgb[0], rgb[1], rgb[2], hsb[0], hsb[1], hsb[2]);
}

void SepColorHSL(const uint8_t rgb[3], uint8_t hsl[3])
{
    RGBToHSL8(rgb[0], rgb[1], rgb[2], hsl[0], hsl[1], hsl[2]);
}

namespace {
double LabF(double t)
{
    // The straight line replaces the cube root near 0, where that grows too steep. For black, t =
    // 0 gives 16/116, which XYZToLab turns into L* = 0.
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}
} // namespace

void XYZToLab(double x, double y, double z, float& l, float& a, float& b)
{
    const double fx = LabF(x / 95.047);
    const double fy = LabF(y / 100.0);
    const double fz = LabF(z / 108.883);
    l = static_cast<float>(116.0 * fy - 16.0);
    a = static_cast<float>(500.0 * (fx - fy));
    b = static_cast<float>(200.0 * (fy - fz));
}

void SepColorLab(const uint8_t rgb[3], float lab[3])
{
    double x = 0, y = 0, z = 0;
    RGBToXYZ(rgb[0], rgb[1], rgb[2], x, y, z);
    XYZToLab(x, y, z, lab[0], lab[1], lab[2]);
}
