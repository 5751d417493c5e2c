#pragma once
// The saturation page of HSL and HSB filters: the saturation curve (code 16651) over its
// ramp.

#include "plugins/kalidor/filterpanes/SepFilterCurveSaturationPane.h"
#include "plugins/kalidor/filterpanes/SepGradientBaseSaturaPane.h"
#include "plugins/kalidor/pages/SepFilterToneViewGroup.h"

class SepFilterSaturationViewGroup
    : public SepFilterToneViewGroup<SepFilterCurveSaturationPane, SepGradientBaseSaturaPane>
{
public:
    static constexpr int32_t kFrame = 126;
    static constexpr ToneRow kSaturation{120, 121, 125, 123, 124, 122, 16651};

    SepFilterSaturationViewGroup(BaseADMDialog* dialog, const SepFilterPageData& data);
};
