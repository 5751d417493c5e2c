/*
 * Aligns rectangles to a tile grid, counts the tiles they touch and walks through them piece by
 * piece. A walk starts with one of the first-tile functions and then repeats the matching
 * next-tile function until it returns false. The tile, and with it the column and row, is the
 * whole state of the walk, so the caller must hand these back unchanged, with the same rectangle,
 * grid and direction each time. Right and bottom edges are exclusive throughout.
 */
#include "libs/geometric/TileGrid.h"

#include <algorithm>

namespace {
bool NoTiles(int32_t tw, int32_t th)
{
    return tw <= 0 || th <= 0;
}
} // namespace

void RectAlignToTileGrid(VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy)
{
    if (NoTiles(tw, th))
        return;
    rect.top -= (rect.top - oy) % th;
    rect.left -= (rect.left - ox) % tw;
    // The - 1 keeps an edge already on a grid line in place. With th 10 and oy 0, bottom 25 grows
    // by 9 - 4 to 30, while 30 grows by 9 - 9 and stays.
    rect.bottom += th - 1 - (rect.bottom - oy - 1) % th;
    rect.right += tw - 1 - (rect.right - ox - 1) % tw;
}

void RectGetTileRange(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy, int32_t& firstColumn,
                      int32_t& firstRow, int32_t& lastColumn, int32_t& lastRow)
{
    if (NoTiles(tw, th)) {
        firstColumn = firstRow = lastColumn = lastRow = 0;
        return;
    }
    firstColumn = (rect.left - ox) / tw;
    firstRow = (rect.top - oy) / th;
    // Last indices are inclusive: with tw 10 and ox 0, a right edge of 20 gives column 1, since
    // column 2 is not entered.
    lastColumn = (rect.right - ox - 1) / tw;
    lastRow = (rect.bottom - oy - 1) / th;
}

void RectFirstTile(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy, VRect& tile)
{
    if (NoTiles(tw, th)) {
        tile = {};
        return;
    }
    tile = rect;
    // Runs to the next grid line or the rectangle's edge, whichever comes first: left 13, tw 10
    // and ox 0 give 20.
    tile.right = std::min(rect.right, rect.left + tw - (rect.left - ox) % tw);
    tile.bottom = std::min(rect.bottom, rect.top + th - (rect.top - oy) % th);
}

void RectFirstTileWithIndex(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy, VRect& tile,
                            int32_t& column, int32_t& row)
{
    RectFirstTile(rect, tw, th, ox, oy, tile);
    column = NoTiles(tw, th) ? 0 : (rect.left - ox) / tw;
    row = NoTiles(tw, th) ? 0 : (rect.top - oy) / th;
}

void RectGetTileCounts(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy, int32_t& columns,
                       int32_t& rows)
{
    if (NoTiles(tw, th)) {
        columns = rows = 0;
        return;
    }
    VRect first{};
    RectFirstTile(rect, tw, th, ox, oy, first);
    // The first piece, the whole tiles after it, and one more for a remainder. For 13 .. 45 with
    // tw 10 and ox 0 the first piece ends at 20, and 25 / 10 + 1 + 1 = 4.
    columns = (rect.right - first.right) / tw + 1 + ((rect.right - first.right) % tw != 0 ? 1 : 0);
    rows = (rect.bottom - first.bottom) / th + 1 + ((rect.bottom - first.bottom) % th != 0 ? 1 : 0);
}

int32_t RectTileCountBound(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy)
{
    int32_t columns = 0;
    int32_t rows = 0;
    RectGetTileCounts(rect, tw, th, ox, oy, columns, rows);
    return (columns + 1) * (rows + 1);
}

bool RectNextTileWithIndex(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy, VRect& tile,
                           int32_t& column, int32_t& row, bool rowByRow)
{
    if (NoTiles(tw, th)) {
        tile = {};
        return false;
    }
    // Pieces are clipped to the rectangle, so reaching its edge marks the last column or row.
    const bool atRight = tile.right >= rect.right;
    const bool atBottom = tile.bottom >= rect.bottom;
    if (rowByRow) {
        if (!atRight) {
            // Left takes the old right edge before that moves on. An unclipped right edge lies on
            // a grid line, so adding tw reaches the next one.
            tile.left = tile.right;
            tile.right = std::min(rect.right, tile.right + tw);
            ++column;
            return true;
        }
        if (atBottom) {
            tile = {};
            return false;
        }
        tile.top = tile.bottom;
        tile.bottom = std::min(rect.bottom, tile.bottom + th);
        tile.left = rect.left;
        // Worked out afresh because the first column may be narrower than tw, and the piece just
        // finished may have been clipped.
        tile.right = std::min(rect.right, rect.left + tw - (rect.left - ox) % tw);
        ++row;
        column = (rect.left - ox) / tw;
        return true;
    }
    if (!atBottom) {
        tile.top = tile.bottom;
        tile.bottom = std::min(rect.bottom, tile.bottom + th);
        ++row;
        return true;
    }
    if (atRight) {
        tile = {};
        return false;
    }
    // Column order mirrors the above: the bottom is reached first, then the walk returns to the
    // top of the next column.
    tile.left = tile.right;
    tile.right = std::min(rect.right, tile.right + tw);
    tile.top = rect.top;
    tile.bottom = std::min(rect.bottom, rect.top + th - (rect.top - oy) % th);
    ++column;
    row = (rect.top - oy) / th;
    return true;
}

bool RectNextTile(const VRect& rect, int32_t tw, int32_t th, int32_t ox, int32_t oy, VRect& tile,
                  bool rowByRow)
{
    // Throwaway indices: they are only counted up or reset and never influence the tile.
    int32_t column = 0;
    int32_t row = 0;
    return RectNextTileWithIndex(rect, tw, th, ox, oy, tile, column, row, rowByRow);
}
