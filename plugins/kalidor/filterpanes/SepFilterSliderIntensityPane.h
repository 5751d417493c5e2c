#pragma once
// The filter's intensity in percent, on the strip above the filter pages; every kind but the median has one.

#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderPane.h"

class SepFilterSliderIntensityPane : public SepFilterSliderPane
{
public:
    explicit SepFilterSliderIntensityPane(wxControl* item)
        : SepFilterSliderPane(item, {SepFilterValue::Intensity(), KalidorMessages::kFilterIntensity, -200,
                                     200, 4, true, false, false})
    {
    }
};
