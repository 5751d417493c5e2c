#pragma once
// A vertical ruler: labelled major ticks and minor ticks over a background.

#include "framework/layout/CPIDrawerGW.h"

class CPIRuleVDrawerGW : public CPIDrawerGW
{
protected:
    int16_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;
};
