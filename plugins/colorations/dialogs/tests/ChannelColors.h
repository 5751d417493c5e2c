#pragma once
// The colours the channel tests give their channels and read back.
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"

#include <string>

namespace channeltest {

inline NColor Rgb(double r, double g, double b)
{
    const double v[3] = {r, g, b};
    return NColor(kSpaceRGB, 3, v);
}

// "R", "G" or "B" for the dominant channel of the item's first stop, "?" otherwise.
inline std::string Hue(NColorationItem& item)
{
    float v[3] = {};
    item.GetGradient().GetStops()[0].GetFloatValues(3, v);
    if (v[0] > 0.9f && v[1] < 0.1f && v[2] < 0.1f)
        return "R";
    if (v[1] > 0.9f && v[0] < 0.1f && v[2] < 0.1f)
        return "G";
    if (v[2] > 0.9f && v[0] < 0.1f && v[1] < 0.1f)
        return "B";
    return "?";
}

} // namespace channeltest
