#pragma once
// Integer and float points and rectangles of the grids and the pixel geometry,
// vertical coordinate first.

#include "platform/psapi/PSTypes.h"

#include <cstdint>

struct Point16
{
    int16_t v;
    int16_t h;
};
static_assert(sizeof(Point16) == 4);

struct Rect16
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(Rect16) == 8);

struct Point32
{
    int32_t v;
    int32_t h;
};
static_assert(sizeof(Point32) == 8);

struct PointF
{
    float v;
    float h;
};
static_assert(sizeof(PointF) == 8);

// top, left, bottom, right as int32: the host's rectangle.
using Rect32 = VRect;
