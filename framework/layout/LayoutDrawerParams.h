#pragma once
// The parameter records the list views hand to the layout drawers' Render.

#include <cstdint>

class CContainerMarked;
class CLayout;
class CLayoutFillData;

struct LayoutRulesParams
{
    CLayout* layout = nullptr;
    int32_t gapH = 0; // template units added to a cell
    int32_t gapV = 0;
    double scale = 1; // panel resolution / 72
    int32_t columnLimit = 0;
};

struct LayoutBodyParams
{
    // Kinds 1 selected, 4 hidden, 8 marked; bit 24 of the user value keeps the first
    // entry even with skipFirst.
    CContainerMarked* items = nullptr;
    CLayout* layout = nullptr;
    CLayoutFillData* filler = nullptr;
    int32_t rowLimit = -1; // -1: unlimited
    int32_t columnLimit = -1;
    int32_t page = 1;
    bool acrossFirst = true;
    bool skipHidden = false;
    bool skipFirst = false;
    int32_t gapH = 0;
    int32_t gapV = 0;
    double scale = 1;
    bool drawFills = true;
    bool colourSelection = true;
};
