#include "libs/utilities/RepeatTileLayout.h"

namespace {

// Division rounded towards minus infinity and the remainder in [0, m).
int64_t FloorDiv(int64_t x, int64_t m)
{
    int64_t q = x / m;
    if ((x % m != 0) && ((x < 0) != (m < 0)))
        --q;
    return q;
}

int32_t Mod(int64_t x, int64_t m)
{
    int64_t r = x % m;
    if (r < 0)
        r += m;
    return static_cast<int32_t>(r);
}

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

bool NotEmpty(const TileRect& r)
{
    return r.top < r.bottom && r.left < r.right;
}

void Split(const TileRect& rect, const RepeatTileLayout& layout, TileRect* src, TileRect* dst, uint32_t& mask,
           bool sourceOnly)
{
    const TileRect& tile = layout.tile;
    const int32_t W = tile.right - tile.left;
    const int32_t H = tile.bottom - tile.top;
    if (!sourceOnly) {
        for (int i = 0; i < 4; ++i)
            src[i] = dst[i] = TileRect{0, 0, 0, 0};
        mask = 0;
    }
    // A tile without area cannot supply anything (and would divide by zero).
    if (W <= 0 || H <= 0)
        return;
    const int64_t width = int64_t(rect.right) - rect.left;
    const int64_t height = int64_t(rect.bottom) - rect.top;
    const bool byRow = layout.byRow != 0;
    const int64_t shift = Shift(layout, byRow ? W : H);

    // A piece is marked when it exists, or, for the source-only form, when it is reached.
    auto mark = [&](int piece, bool exists, const TileRect& destination) {
        if (sourceOnly) {
            mask |= 1u << piece;
        } else if (exists) {
            mask |= 1u << piece;
            dst[piece] = destination;
        }
    };
    auto R = [](int64_t top, int64_t left, int64_t bottom, int64_t right) {
        return TileRect{static_cast<int32_t>(top), static_cast<int32_t>(left), static_cast<int32_t>(bottom),
                        static_cast<int32_t>(right)};
    };

    // Piece 0: the same in both directions once its origin is known.
    TileRect& s0 = src[0];
    if (byRow) {
        s0.top = Mod(rect.top, H);
        s0.left = Mod(rect.left - FloorDiv(rect.top, H) * shift, W);
    } else {
        s0.left = Mod(rect.left, W);
        s0.top = Mod(rect.top - FloorDiv(rect.left, W) * shift, H);
    }
    s0.bottom = tile.bottom;
    s0.right = tile.right;
    if (s0.right - s0.left > width)
        s0.right = static_cast<int32_t>(s0.left + width);
    if (s0.bottom - s0.top > height)
        s0.bottom = static_cast<int32_t>(s0.top + height);
    const int64_t w0 = s0.right - s0.left;
    const int64_t h0 = s0.bottom - s0.top;
    mark(0, NotEmpty(s0), R(rect.top, rect.left, rect.top + h0, rect.left + w0));
    if (w0 == width && h0 == height)
        return;

    if (byRow) {
        // Piece 1: to the right of piece 0, in the same row of tiles.
        TileRect& s1 = src[1];
        s1.left = Mod(rect.left + w0 - FloorDiv(rect.top, H) * shift, W);
        s1.top = Mod(rect.top, H);
        s1.bottom = s0.bottom;
        s1.right = tile.right;
        if (s1.right + w0 - s1.left > width)
            s1.right = static_cast<int32_t>(s1.left + width - w0);
        const int64_t w1 = s1.right - s1.left;
        mark(1, s1.top < s1.bottom && s1.left < s1.right,
             R(rect.top, rect.left + w0, rect.top + (s1.bottom - s1.top), rect.left + w0 + w1));
        if (w0 + w1 == width && h0 == height)
            return;

        // Piece 2: below piece 0, from the next row of tiles with its own shift.
        TileRect& s2 = src[2];
        const int64_t y2 = rect.top + h0;
        s2.top = Mod(y2, H);
        s2.left = Mod(rect.left - FloorDiv(y2, H) * shift, W);
        s2.bottom = tile.bottom;
        s2.right = tile.right;
        if (s2.bottom + h0 - s2.top > height)
            s2.bottom = static_cast<int32_t>(s2.top + height - h0);
        if (s2.right - s2.left > width)
            s2.right = static_cast<int32_t>(s2.left + width);
        if (s2.bottom - s2.top > height)
            s2.bottom = static_cast<int32_t>(s2.top + height);
        mark(2, NotEmpty(s2),
             R(rect.top + h0, rect.left, rect.top + h0 + (s2.bottom - s2.top),
               rect.left + (s2.right - s2.left)));
        if (s2.right - s2.left == width)
            return;
    } else {
        // Piece 1: below piece 0, in the same column of tiles.
        TileRect& s1 = src[1];
        s1.left = Mod(rect.left, W);
        s1.top = Mod(rect.top + h0 - FloorDiv(rect.left, W) * shift, H);
        s1.bottom = tile.bottom;
        s1.right = s0.right;
        if (s1.bottom + h0 - s1.top > height)
            s1.bottom = static_cast<int32_t>(s1.top + height - h0);
        const int64_t h1 = s1.bottom - s1.top;
        mark(1, s1.top < s1.bottom && s1.left < s1.right,
             R(rect.top + h0, rect.left, rect.top + h0 + h1, rect.left + (s1.right - s1.left)));
        if (w0 == width && h0 + h1 == height)
            return;

        // Piece 2: to the right of piece 0, from the next column with its own shift.
        TileRect& s2 = src[2];
        const int64_t x2 = rect.left + w0;
        s2.left = Mod(x2, W);
        s2.top = Mod(rect.top - FloorDiv(x2, W) * shift, H);
        s2.bottom = tile.bottom;
        s2.right = tile.right;
        if (s2.right + w0 - s2.left > width)
            s2.right = static_cast<int32_t>(s2.left + width - w0);
        if (s2.right - s2.left > width)
            s2.right = static_cast<int32_t>(s2.left + width);
        if (s2.bottom - s2.top > height)
            s2.bottom = static_cast<int32_t>(s2.top + height);
        mark(2, NotEmpty(s2),
             R(rect.top, rect.left + w0, rect.top + (s2.bottom - s2.top),
               rect.left + w0 + (s2.right - s2.left)));
        if (s2.bottom - s2.top == height)
            return;
    }

    // Piece 3: the corner, located from the rectangle's far end.
    TileRect& s3 = src[3];
    s3.top = 0;
    if (!sourceOnly)
        s3.left = 0;
    if (byRow) {
        s3.bottom = Mod(rect.bottom, H);
        s3.right = Mod(rect.right - FloorDiv(rect.bottom, H) * shift, W);
    } else {
        s3.bottom = Mod(rect.bottom - FloorDiv(rect.right, W) * shift, H);
        s3.right = Mod(rect.right, W);
    }
    if (s3.bottom == 0)
        return;
    mark(3, s3.right > 0,
         R(int64_t(rect.bottom) - s3.bottom, int64_t(rect.right) - s3.right, rect.bottom, rect.right));
}

} // namespace

void SplitRectOverTile(const TileRect& rect, const RepeatTileLayout& layout, TileRect source[4],
                       TileRect destination[4], uint32_t& mask)
{
    Split(rect, layout, source, destination, mask, false);
}

void SplitRectOverTileSource(const TileRect& rect, const RepeatTileLayout& layout, TileRect source[4],
                             uint32_t& mask)
{
    Split(rect, layout, source, nullptr, mask, true);
}
