#include "libs/utilities/RepeatTileLayout.h"

#include "libs/rapport/RapportSplit.h"

namespace {

// The shift in 32-bit arithmetic with truncating division, as the repeat
// records have always computed it.
int32_t Shift(const RepeatTileLayout& layout, int32_t size)
{
    const int32_t num = layout.shiftNumerator;
    const int32_t den = layout.shiftDenominator;
    if (den == 0)
        return num % size;
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(num) * static_cast<uint32_t>(size));
    if (den == -1)
        return static_cast<int32_t>(0u - static_cast<uint32_t>(product));
    return product / den;
}

// Splits with the shift of the layout; sink gets each reached piece. A tile
// without area (which would divide by zero) reaches none.
template <class Sink> void Split(const RapportRect& rect, const RepeatTileLayout& layout, Sink&& sink)
{
    const RapportRect& tile = layout.tile;
    const bool byRow = layout.byRow != 0;
    if (tile.right - tile.left <= 0 || tile.bottom - tile.top <= 0)
        return;
    const int32_t size = byRow ? tile.right - tile.left : tile.bottom - tile.top;
    rapport::SplitOverTile(rect, tile, byRow, Shift(layout, size), sink);
}

bool NotEmpty(const RapportRect& r)
{
    return r.top < r.bottom && r.left < r.right;
}

} // namespace

void SplitRectOverTile(const RapportRect& rect, const RepeatTileLayout& layout, RapportRect source[4],
                       RapportRect destination[4], uint32_t& mask)
{
    for (int i = 0; i < 4; ++i)
        source[i] = destination[i] = RapportRect{0, 0, 0, 0};
    // Every reached piece gives its source; only the pieces that exist are marked
    // and placed (the corner exists when it has a bottom and a right).
    uint32_t bits = 0;
    Split(rect, layout, [&](int i, const RapportRect& piece, const RapportRect& place) {
        source[i] = piece;
        if (i < 3 ? NotEmpty(piece) : piece.bottom != 0 && piece.right > 0) {
            bits |= 1u << i;
            destination[i] = place;
        }
    });
    mask = bits;
}

void SplitRectOverTileSource(const RapportRect& rect, const RepeatTileLayout& layout, RapportRect source[4],
                             uint32_t& mask)
{
    // Nothing is cleared; every reached piece is marked, empty or not, the corner
    // when its bottom is not 0, whose left stays as passed.
    uint32_t bits = 0;
    Split(rect, layout, [&](int i, const RapportRect& piece, const RapportRect&) {
        if (i < 3) {
            source[i] = piece;
            bits |= 1u << i;
        } else {
            source[3].top = piece.top;
            source[3].bottom = piece.bottom;
            source[3].right = piece.right;
            if (piece.bottom != 0)
                bits |= 8u;
        }
    });
    mask |= bits;
}
