#pragma once
// The lightness curve editor: the brightness editor on a lightness curve.

#include "framework/panes/CurveBrightPane.h"

class CurveLightPane : public CurveBrightPane
{
public:
    using CurveBrightPane::CurveBrightPane;

    ItemPane* Clone() override { return ClonePane(this); }
};
