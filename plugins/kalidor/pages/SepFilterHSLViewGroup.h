#pragma once
// The first page of HSL filters: hue and lightness curves (codes 16251 and 16254).

#include "plugins/kalidor/filterpanes/SepFilterCurveLightPane.h"
#include "plugins/kalidor/filterpanes/SepGradientBaseLightPane.h"
#include "plugins/kalidor/pages/SepFilterHueViewGroup.h"

class SepFilterHSLViewGroup : public SepFilterHueViewGroup<SepFilterCurveLightPane, SepGradientBaseLightPane>
{
public:
    static constexpr Layout kItems{69, 31, 32, 33, 34, 57, 59, 58, 60, 61, 63, 62, 64, 16251, 16254};

    SepFilterHSLViewGroup(BaseADMDialog* dialog, const SepFilterPageData& data);
};
