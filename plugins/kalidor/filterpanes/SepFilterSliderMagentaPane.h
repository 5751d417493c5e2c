#pragma once
// The magenta component of a CMY filter; its field follows the bound value.

#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderPane.h"

class SepFilterSliderMagentaPane : public SepFilterSliderPane
{
public:
    explicit SepFilterSliderMagentaPane(wxControl* item)
        : SepFilterSliderPane(item, {SepFilterValue::Magenta(), KalidorMessages::kMagentaComponent, -200, 200,
                                     4, true, true, false})
    {
    }
};
