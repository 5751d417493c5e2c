#pragma once
// A horizontal ruler: labelled major ticks and minor ticks over a background.

#include "framework/layout/CPIDrawerGW.h"

class CPIRuleHDrawerGW : public CPIDrawerGW
{
protected:
    int16_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;
};
