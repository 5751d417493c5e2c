#pragma once
// The level curve over its backdrop: vertical red, green and blue markers at input
// levels (coinciding markers stack: red over the whole height, green over the
// lower half, blue over the lower half or quarter), the stroked curve and a 7 x 7
// dot on each record's out control (none for free-hand curves). A curve without a
// backdrop is drawn on the record's background colour.

#include "framework/layout/CPIDrawerGW.h"

class CPICurveLevelDrawerGW : public CPIDrawerGW
{
protected:
    // params: LevelCurvePainterParams.
    int16_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;
};
