// The four-way split of a rectangle over a repeating tile: the one place that works
// out which parts of the tile supply a rectangle of the repeated plane. A brick
// repeat shifts each row of tiles sideways against the row above, a drop repeat
// shifts each column down against the column to its left. The repeat walk
// (NRepeaterIterator) covers any rectangle; this split serves a rectangle no larger
// than the tile, which meets at most four tiles.
#pragma once

#include "libs/rapport/RapportArithmetic.h"
#include "libs/rapport/RapportRect.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace rapport {

namespace detail {

// The split of a brick repeat, in 64-bit scalars. A drop repeat is the same split
// with rows and columns exchanged (kDrop): its rectangle and tile are read
// exchanged and its pieces are written exchanged back.
template <bool kDrop, class Sink>
inline int SplitByRow(const RapportRect& rect, const RapportRect& tileRect, int64_t s, Sink&& sink)
{
    // Brick space: y runs down the rows, x along them.
    const int64_t top = kDrop ? rect.left : rect.top;
    const int64_t left = kDrop ? rect.top : rect.left;
    const int64_t bottom = kDrop ? rect.right : rect.bottom;
    const int64_t right = kDrop ? rect.bottom : rect.right;
    const int64_t tileBottom = kDrop ? tileRect.right : tileRect.bottom;
    const int64_t tileRight = kDrop ? tileRect.bottom : tileRect.right;
    const int64_t W = tileRight - (kDrop ? tileRect.top : tileRect.left);
    const int64_t H = tileBottom - (kDrop ? tileRect.left : tileRect.top);
    if (W <= 0 || H <= 0)
        return 0; // no tile to wrap around
    const int64_t RW = right - left;
    const int64_t RH = bottom - top;
    // A piece: its source (top, left, bottom, right) inside the tile, narrowed with
    // saturation, and where it lies in the rectangle (inside it).
    auto put = [&](int i, int64_t t, int64_t l, int64_t b, int64_t r, int64_t placeTop, int64_t placeLeft) {
        const int32_t st = ClampToInt32(t), sl = ClampToInt32(l), sb = ClampToInt32(b), sr = ClampToInt32(r);
        const int32_t pt = static_cast<int32_t>(placeTop), pl = static_cast<int32_t>(placeLeft);
        const int32_t pb = static_cast<int32_t>(placeTop + (int64_t{sb} - st));
        const int32_t pr = static_cast<int32_t>(placeLeft + (int64_t{sr} - sl));
        if (kDrop)
            sink(i, RapportRect{sl, st, sr, sb}, RapportRect{pl, pt, pr, pb});
        else
            sink(i, RapportRect{st, sl, sb, sr}, RapportRect{pt, pl, pb, pr});
    };

    const int64_t q = FloorDiv(top, H);
    const int64_t y0 = Wrap(top, H);
    const int64_t x0 = Wrap(WrapSub(left, WrapMul(s, q)), W);
    const int64_t b0 = std::min(tileBottom, y0 + RH);
    const int64_t w0 = std::min(tileRight, x0 + RW) - x0;
    const int64_t h0 = b0 - y0;
    put(0, y0, x0, b0, x0 + w0, top, left);
    if (w0 == RW && h0 == RH)
        return 1;
    const int64_t x1 = Wrap(WrapSub(left + w0, WrapMul(s, q)), W); // right of piece 0
    const int64_t r1 = std::min(tileRight, x1 - w0 + RW);
    put(1, y0, x1, b0, r1, top, left + w0);
    if (r1 - x1 + w0 == RW && h0 == RH)
        return 2;
    const int64_t q2 = FloorDiv(top + h0, H); // below piece 0, from the next row
    const int64_t y2 = Wrap(top + h0, H);
    const int64_t x2 = Wrap(WrapSub(left, WrapMul(s, q2)), W);
    const int64_t r2 = std::min(tileRight, x2 + RW);
    put(2, y2, x2, std::min({tileBottom, y2 - h0 + RH, y2 + RH}), r2, top + h0, left);
    if (r2 - x2 == RW)
        return 3;
    // The corner, from the rectangle's far end; it starts at the tile's left edge.
    const int64_t q3 = FloorDiv(bottom, H);
    const int64_t b3 = Wrap(bottom, H);
    const int64_t r3 = Wrap(WrapSub(right, WrapMul(s, q3)), W);
    put(3, 0, 0, b3, r3, bottom - b3, right - r3);
    return 4;
}

} // namespace detail

// Cuts rect into at most four pieces of the tile: 0 its top-left piece, 1 the piece
// beside it along the shifted direction (right by row, below by column), 2 the other
// neighbour, 3 the diagonal corner. shift is the shift of one row (byRow) or column
// against the previous one, in pixels; it is multiplied by the row or column index
// without the correction that closes a fractional cycle.
//
// Calls sink(i, source, place) for each piece i the split reaches, in order, and
// answers their count (1 to 4), or 0 for a tile without area, when sink is not
// called. source is the piece as (top, left, bottom, right) inside the tile, place
// where it lies in rect. A reached piece may be empty. The corner starts at the
// tile's left and top edges (its source's left and top are 0); its bottom is 0
// when the rectangle ends on a row (brick) or column (drop) boundary. Positions are
// worked out in 64 bits; sources saturate at the int32 limits. Inline with the sink:
// it runs once per strip of a tile transfer.
template <class Sink>
inline int SplitOverTile(const RapportRect& rect, const RapportRect& tile, bool byRow, int64_t shift,
                         Sink&& sink)
{
    return byRow ? detail::SplitByRow<false>(rect, tile, shift, sink)
                 : detail::SplitByRow<true>(rect, tile, shift, sink);
}

// The same, writing the sources of the reached pieces to sources[0 .. n-1].
inline int SplitOverTile(const RapportRect& rect, const RapportRect& tile, bool byRow, int64_t shift,
                         RapportRect sources[4])
{
    return SplitOverTile(
        rect, tile, byRow, shift,
        [sources](int i, const RapportRect& source, const RapportRect&) { sources[i] = source; });
}

} // namespace rapport
