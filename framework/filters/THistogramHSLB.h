#pragma once
// The parameter block of the two HSL/HSB histograms: the pixels counted since
// the last reset and four 256-bin histograms. Owners read it through
// GetParameters after a run; SetParameters copies it whole.

#include <cstddef>
#include <cstdint>

struct THistogramHSLB
{
    int32_t count;
    double hue[256];
    double saturation[256];
    double lightness[256];
    double brightness[256];
};
static_assert(offsetof(THistogramHSLB, hue) == 8 && sizeof(THistogramHSLB) == 8 + 4 * 256 * 8);
