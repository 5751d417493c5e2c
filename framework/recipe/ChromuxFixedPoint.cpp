#include "framework/recipe/ChromuxFixedPoint.h"

#include "libs/utilities/NLine.h"

#include <vector>

namespace chromux {

void DrawTableLine(uint16_t* table, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (table == nullptr)
        return;
    // Room for the longest line inside the table; a longer one is refused by the
    // rasterizer and draws nothing. The buffer is kept per thread: recipes draw
    // dozens of lines while they are read.
    thread_local std::vector<int32_t> points(2 * static_cast<size_t>(kTableSize));
    const int32_t count = RasterizeLine(points.data(), kTableSize, x0, y0, x1, y1);
    // The rasterizer writes (vertical, horizontal) pairs: here (y, x).
    for (int32_t i = 0; i < count; ++i) {
        const int32_t y = points[2 * static_cast<size_t>(i)];
        const int32_t x = points[2 * static_cast<size_t>(i) + 1];
        if (x >= 0 && x < kTableSize && y >= 0 && y <= kFull)
            table[x] = static_cast<uint16_t>(y);
    }
}

void DrawLightRamp(uint16_t* table, int32_t p)
{
    p = ClampPercent(p);
    const int32_t start = static_cast<int32_t>(inv(static_cast<uint32_t>(pct(knee(p)))));
    const int32_t x = static_cast<int32_t>(inv(static_cast<uint32_t>(pct(p))));
    DrawTableLine(table, start, 0, x, kFull);
    DrawTableLine(table, x, kFull, kFull, kFull);
}

} // namespace chromux
