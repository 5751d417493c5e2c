#pragma once
// Planar 8-bit pixel rectangles over a test's own bytes, for the coverage tests.

#include "libs/geometric/TImageRect.h"

#include <cstdint>
#include <vector>

// planes x rows x columns bytes, plane after plane, row after row; first channel as given.
inline TImageRect PlanarRect(std::vector<uint8_t>& bytes, int32_t planes, int32_t rows, int32_t columns,
                             int16_t first = 0)
{
    bytes.resize(static_cast<size_t>(planes) * rows * columns, 255);
    TImageRect rect{};
    rect.Kind = 3;
    rect.Bounds = VRect{0, 0, rows, columns};
    rect.FirstChannel = first;
    rect.LastChannel = static_cast<int16_t>(first + planes - 1);
    rect.ColumnStep = 1;
    rect.RowStep = columns;
    rect.PlaneStep = rows * columns;
    rect.Data = bytes.data();
    rect.Depth = 8;
    return rect;
}
