#pragma once
// The tiles of a tile grid that a rectangle touches: tiles of tw × th whose
// corners lie at (ox + i·tw, oy + j·th). Divisions truncate toward zero and
// remainders take the dividend's sign. A tile width or height of 0 or less
// gives no tiles (false, zero counts) instead of a division by zero.

#include "platform/psapi/PSTypes.h"

#include <cstdint>

// Widens the rectangle outward to whole tiles.
void RectAlignToTileGrid(VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy);
void RectGetTileRange(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy, int32_t& firstColumn,
                      int32_t& firstRow, int32_t& lastColumn, int32_t& lastRow);
void RectGetTileCounts(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy, int32_t& columns,
                       int32_t& rows);
// (columns + 1) × (rows + 1).
int32_t RectTileCountBound(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy);
// The part of the rectangle in its first (top-left) tile.
void RectFirstTile(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy, VRect& tile);
void RectFirstTileWithIndex(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy, VRect& tile,
                            int32_t& column, int32_t& row);
// The next part, row by row (rowByRow) or column by column; false, tile zero,
// after the last.
bool RectNextTile(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy, VRect& tile,
                  bool rowByRow);
bool RectNextTileWithIndex(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy, VRect& tile,
                           int32_t& column, int32_t& row, bool rowByRow);
