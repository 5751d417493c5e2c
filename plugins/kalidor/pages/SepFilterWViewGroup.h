#pragma once
// The page of white filters: the lightness curve (code 16401) over its ramp.

#include "plugins/kalidor/filterpanes/SepFilterCurveLightPane.h"
#include "plugins/kalidor/filterpanes/SepGradientBaseLightPane.h"
#include "plugins/kalidor/pages/SepFilterToneViewGroup.h"

class SepFilterWViewGroup : public SepFilterToneViewGroup<SepFilterCurveLightPane, SepGradientBaseLightPane>
{
public:
    static constexpr int32_t kFrame = 95;
    static constexpr ToneRow kLightness{89, 90, 94, 92, 93, 91, 16401};

    SepFilterWViewGroup(BaseADMDialog* dialog, const SepFilterPageData& data);
};
