#pragma once
// The cyan component of a CMY filter; its field follows the bound value.

#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterSliderPane.h"

class SepFilterSliderCianPane : public SepFilterSliderPane
{
public:
    explicit SepFilterSliderCianPane(wxControl* item)
        : SepFilterSliderPane(item, {SepFilterValue::Cyan(), KalidorMessages::kCyanComponent, -200, 200, 4,
                                     true, true, false})
    {
    }
};
