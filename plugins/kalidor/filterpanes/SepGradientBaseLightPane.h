#pragma once
// The HSL lightness ramp of the item's hue and saturation under the lightness curves;
// black through red to white before any item.

#include "plugins/kalidor/filterpanes/SepGradientBasePane.h"

class SepGradientBaseLightPane : public SepGradientBasePane
{
public:
    SepGradientBaseLightPane(wxControl* item, NNativeBitmap activeIcon, NNativeBitmap inactiveIcon)
        : SepGradientBasePane(item, SepCurveAxis::kLightness, activeIcon, inactiveIcon)
    {
        FillRamp(SepCurveAxis::kLightness, 0, 255);
    }
};
