#pragma once
// The parameter records the panes hand to the painters' Render.

#include "libs/adm/ADMRecords.h"

#include <cstdint>

class CContainerMarked;
struct SPPlugin;

struct HistogramPainterParams
{
    const double* values = nullptr; // 256 levels, or null
    _t_ADMRGBColor lineColour{};
    _t_ADMRGBColor backgroundColour{};
};

struct GridPainterParams
{
    int32_t verticalCount = 0;
    const double* verticalPositions = nullptr; // fractions of the width
    int32_t horizontalCount = 0;
    const double* horizontalPositions = nullptr; // fractions of the height
    _t_ADMRGBColor lineColour{};
    _t_ADMRGBColor backgroundColour{};
};

struct RulerPainterParams
{
    double repeatSize = 0; // pixels of one repeat (unit 6)
    double resolution = 72;
    int32_t unit = 0; // display unit of ConvertUnitValue
    double zoom = 1;
    int32_t offset = 0; // scroll position of the first pixel, screen pixels
    double labelStep = 1;
    double minorStep = 0;
    double longTickValue = 0;
    double labelSpacing = 0; // screen pixels between labelled ticks
    double minorSpacing = 0;
    _t_ADMRGBColor tickColour{};
    _t_ADMRGBColor backgroundColour{};
    int32_t fontSize = 7;
};

struct CheckColumnPainterParams
{
    SPPlugin* plugin = nullptr;
    CContainerMarked* items = nullptr; // bit 1 selected, bit 2 checked
    int32_t checkWidth = 0;
    int32_t itemHeight = 0;
    int32_t gapH = 0;
    int32_t gapV = 0;
    double scale = 1; // panel resolution / 72
};
