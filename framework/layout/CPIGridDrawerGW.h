#pragma once
// Dotted lines at fractions of the width and the height, one dot every second pixel.

#include "framework/layout/CPIDrawerGW.h"

class CPIGridDrawerGW : public CPIDrawerGW
{
protected:
    int16_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;
};
