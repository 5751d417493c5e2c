#pragma once
// Split of a rectangle of a repeated image over the repeat tile that supplies
// it. A brick repeat shifts each row of tiles sideways against the row above,
// a drop repeat shifts each column down against the column to its left.
// The split itself is the repeat library's (rapport::SplitOverTile); these two
// forms keep what their callers rely on. Rectangles are RapportRect: top,
// left, bottom, right; bottom and right exclusive.

#include "libs/rapport/RapportRect.h"

#include <cstddef>
#include <cstdint>

// The leading 32 bytes of a repeat description, the part the split reads.
struct RepeatTileLayout
{
    uint8_t byRow;            // non-zero: brick (rows shifted); zero: drop (columns shifted)
    int32_t shiftNumerator;   // the shift in pixels, or its numerator
    int32_t shiftDenominator; // 0: the numerator is pixels; else a fraction of the tile width (height)
    int32_t reserved;         // not read by the split
    RapportRect tile;         // the tile, expected at top 0, left 0
};
static_assert(sizeof(RepeatTileLayout) == 32);
static_assert(offsetof(RepeatTileLayout, shiftNumerator) == 4 &&
              offsetof(RepeatTileLayout, shiftDenominator) == 8 && offsetof(RepeatTileLayout, tile) == 16);

// Cuts rect (no larger than the tile) at tile boundaries into at most four
// pieces: 0 its top-left piece, 1 the piece beside it along the shifted
// direction (right by row, below by column), 2 the other neighbour, 3 the
// diagonal corner. source[i] is piece i in tile coordinates, destination[i]
// in rect's coordinates; bit i of mask (1, 2, 4, 8) marks the pieces that
// exist. All outputs are cleared first. A tile without area gives mask 0.
void SplitRectOverTile(const RapportRect& rect, const RepeatTileLayout& layout, RapportRect source[4],
                       RapportRect destination[4], uint32_t& mask);

// The same split into source rectangles only. Nothing is cleared first,
// the mask included (of source 3 only the top is set to 0; its left stays as
// passed), and the bit of every piece the split reaches is set, empty or not;
// the corner's bit when its bottom is not 0. A tile without area changes nothing.
void SplitRectOverTileSource(const RapportRect& rect, const RepeatTileLayout& layout, RapportRect source[4],
                             uint32_t& mask);
