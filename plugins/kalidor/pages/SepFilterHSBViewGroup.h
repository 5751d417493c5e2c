#pragma once
// The first page of HSB filters: hue and brightness curves (codes 16501 and 16504).

#include "plugins/kalidor/filterpanes/SepFilterCurveBrightPane.h"
#include "plugins/kalidor/filterpanes/SepGradientBaseBrightPane.h"
#include "plugins/kalidor/pages/SepFilterHueViewGroup.h"

class SepFilterHSBViewGroup
    : public SepFilterHueViewGroup<SepFilterCurveBrightPane, SepGradientBaseBrightPane>
{
public:
    static constexpr Layout kItems{113, 101, 102, 103, 104, 105,   107,  106,
                                   108, 109, 111, 110, 112, 16501, 16504};

    SepFilterHSBViewGroup(BaseADMDialog* dialog, const SepFilterPageData& data);
};
