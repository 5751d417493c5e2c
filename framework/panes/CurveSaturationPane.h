#pragma once
// The saturation curve editor: the brightness editor on a saturation curve.

#include "framework/panes/CurveBrightPane.h"

class CurveSaturationPane : public CurveBrightPane
{
public:
    using CurveBrightPane::CurveBrightPane;

    ItemPane* Clone() override { return ClonePane(this); }
};
