#pragma once
// The HSB brightness ramp of the item's hue and saturation under the brightness curve;
// black to red before any item.

#include "plugins/kalidor/filterpanes/SepGradientBasePane.h"

class SepGradientBaseBrightPane : public SepGradientBasePane
{
public:
    SepGradientBaseBrightPane(wxControl* item, NNativeBitmap activeIcon, NNativeBitmap inactiveIcon)
        : SepGradientBasePane(item, SepCurveAxis::kBrightness, activeIcon, inactiveIcon)
    {
        FillRamp(SepCurveAxis::kBrightness, 255, 255);
    }
};
