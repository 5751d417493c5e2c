#pragma once
// The yellow component of a CMY filter; its field follows the bound value.

#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderPane.h"

class SepFilterSliderYellowPane : public SepFilterSliderPane
{
public:
    explicit SepFilterSliderYellowPane(wxControl* item)
        : SepFilterSliderPane(item, {SepFilterValue::Yellow(), KalidorMessages::kYellowComponent, -200, 200,
                                     4, true, true, false})
    {
    }
};
