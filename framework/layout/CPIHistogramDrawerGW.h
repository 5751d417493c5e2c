#pragma once
// 256 levels as vertical bars, scaled so that the level reached by most of the
// counted values stands at half the height; taller bars are cut at the top.

#include "framework/layout/CPIDrawerGW.h"

class CPIHistogramDrawerGW : public CPIDrawerGW
{
protected:
    int16_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;
};
