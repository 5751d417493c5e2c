#pragma once
// The periodic hue curve: the backdrop twice side by side, a red marker at the
// shown hue and a green one at a chosen hue (each moved one period right when it
// lies left of the first visible hue), the stroked curve and its dots. The render
// rectangle's left edge is the scroll position in pixels. Without a backdrop the
// rectangle takes the record's background colour.

#include "framework/layout/CPIDrawerGW.h"

class CPICurveHue256DrawerGW : public CPIDrawerGW
{
protected:
    // params: HueCurvePainterParams.
    int16_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;
};
