#pragma once
// The HSB saturation ramp of the item's hue and brightness under the saturation curves;
// the same black to red as the brightness bar before any item.

#include "plugins/kalidor/filterpanes/SepGradientBasePane.h"

class SepGradientBaseSaturaPane : public SepGradientBasePane
{
public:
    SepGradientBaseSaturaPane(wxControl* item, NNativeBitmap activeIcon, NNativeBitmap inactiveIcon)
        : SepGradientBasePane(item, SepCurveAxis::kSaturation, activeIcon, inactiveIcon)
    {
        FillRamp(SepCurveAxis::kBrightness, 255, 255);
    }
};
