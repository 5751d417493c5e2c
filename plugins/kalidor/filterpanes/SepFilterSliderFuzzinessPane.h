#pragma once
// The colour tolerance of a Lab filter in percent.

#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderPane.h"

class SepFilterSliderFuzzinessPane : public SepFilterSliderPane
{
public:
    explicit SepFilterSliderFuzzinessPane(wxControl* item)
        : SepFilterSliderPane(item, {SepFilterValue::Tolerance(), KalidorMessages::kLabTolerance, 0, 400, 1,
                                     true, false, false})
    {
    }
};
