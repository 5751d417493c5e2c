#pragma once
// The radius of a median filter: written at every step of a drag, without undo, so the
// preview follows the drag.

#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderPane.h"

class SepFilterSliderMedianPane : public SepFilterSliderPane
{
public:
    explicit SepFilterSliderMedianPane(wxControl* item)
        : SepFilterSliderPane(
              item, {SepFilterValue::Radius(), KalidorMessages::kMedianRadius, 0, 10, 1, false, false, true})
    {
    }
};
