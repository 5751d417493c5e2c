#include "libs/rapport/NRepeaterIterator.h"

#include "libs/rapport/NRepeater.h"
#include "libs/rapport/RapportArithmetic.h"

#include <algorithm>
#include <cmath>

namespace {

using rapport::WrapAdd;
using rapport::WrapMul;

// floor for v >= 0, ceil(v - 0.99999) below 0 (the index of the tile a coordinate
// falls in, with a tolerance for quotients that come out just under a whole number).
int64_t TileIndex(double v)
{
    const double f = v >= 0.0 ? std::floor(v) : std::ceil(v - 0.99999);
    constexpr double kLimit = 4.0e18;
    if (!(f > -kLimit))
        return static_cast<int64_t>(-kLimit);
    if (f > kLimit)
        return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(f);
}

} // namespace

NRepeaterIterator::Lattice NRepeaterIterator::Scaled(const NRepeater& repeater, double scale)
{
    Lattice l;
    l.tileWidth = rapport::RoundHalfAway(repeater.GetTileWidth() * scale);
    l.tileHeight = rapport::RoundHalfAway(repeater.GetTileHeight() * scale);
    l.originH = rapport::RoundHalfAway(repeater.GetOriginH() * scale);
    l.originV = rapport::RoundHalfAway(repeater.GetOriginV() * scale);
    l.stepH = rapport::RoundHalfAway(repeater.GetStepH() * scale);
    l.shiftV = rapport::RoundHalfAway(repeater.GetShiftV() * scale);
    l.shiftH = rapport::RoundHalfAway(repeater.GetShiftH() * scale);
    l.stepV = rapport::RoundHalfAway(repeater.GetStepV() * scale);
    l.dropDen = repeater.GetDropDen();
    l.brickDen = repeater.GetBrickDen();
    // The last shift of a cycle is worked out again from the scaled steps, so that the
    // cycle still adds up to its numerator of whole steps.
    l.lastShiftV =
        repeater.GetLastShiftV() != 0 ? l.stepV * repeater.GetDropNum() - l.shiftV * (l.dropDen - 1) : 0;
    l.lastShiftH =
        repeater.GetLastShiftH() != 0 ? l.stepH * repeater.GetBrickNum() - l.shiftH * (l.brickDen - 1) : 0;
    return l;
}

bool NRepeaterIterator::IsUsable(const Lattice& l)
{
    if (l.tileWidth <= 0 || l.tileHeight <= 0 || l.stepH <= 0 || l.stepV <= 0)
        return false;
    if (l.brickDen == 0 && l.dropDen == 0 && l.stepH * l.stepV - l.shiftH * l.shiftV == 0)
        return false;
    return true;
}

void NRepeaterIterator::Position(const Lattice& l, int64_t i, int64_t j, int64_t& x, int64_t& y)
{
    if (l.brickDen != 0) {
        const int64_t q = rapport::FloorDiv(j, l.brickDen);
        x = WrapAdd(WrapAdd(WrapAdd(l.originH, WrapMul(i, l.stepH)), WrapMul(j - q, l.shiftH)),
                    WrapMul(q, l.lastShiftH));
        y = WrapAdd(l.originV, WrapMul(j, l.stepV));
    } else if (l.dropDen != 0) {
        const int64_t q = rapport::FloorDiv(i, l.dropDen);
        x = WrapAdd(l.originH, WrapMul(i, l.stepH));
        y = WrapAdd(WrapAdd(WrapAdd(l.originV, WrapMul(j, l.stepV)), WrapMul(i - q, l.shiftV)),
                    WrapMul(q, l.lastShiftV));
    } else {
        x = WrapAdd(WrapAdd(l.originH, WrapMul(i, l.stepH)), WrapMul(j, l.shiftH));
        y = WrapAdd(WrapAdd(l.originV, WrapMul(i, l.shiftV)), WrapMul(j, l.stepV));
    }
}

// Cycles are counted floored here, as the lattice counts them. A truncated count puts
// a point left of or above the origin into a column or row whose cycle count is off by
// one; where a cycle's last shift differs from the others by more than a tile (a
// numerator beyond the denominator), the tile range then misses tiles that meet the
// rectangle, and part of it gets no piece.
void NRepeaterIterator::At(const Lattice& l, int64_t x, int64_t y, int64_t& i, int64_t& j)
{
    const double dx = static_cast<double>(x - l.originH);
    const double dy = static_cast<double>(y - l.originV);
    if (l.brickDen != 0) {
        j = TileIndex(dy / static_cast<double>(l.stepV));
        const int64_t q = rapport::FloorDiv(j, l.brickDen);
        i = TileIndex((dx - static_cast<double>(j - q) * static_cast<double>(l.shiftH) -
                       static_cast<double>(q) * static_cast<double>(l.lastShiftH)) /
                      static_cast<double>(l.stepH));
    } else if (l.dropDen != 0) {
        i = TileIndex(dx / static_cast<double>(l.stepH));
        const int64_t q = rapport::FloorDiv(i, l.dropDen);
        j = TileIndex((dy - static_cast<double>(i - q) * static_cast<double>(l.shiftV) -
                       static_cast<double>(q) * static_cast<double>(l.lastShiftV)) /
                      static_cast<double>(l.stepV));
    } else {
        const double sh = static_cast<double>(l.stepH);
        const double sv = static_cast<double>(l.stepV);
        j = TileIndex((sh * dy - static_cast<double>(l.shiftV) * dx) /
                      (sh * sv - static_cast<double>(l.shiftH) * static_cast<double>(l.shiftV)));
        i = TileIndex((dx - static_cast<double>(j) * static_cast<double>(l.shiftH)) / sh);
    }
}

void NRepeaterIterator::TilePosition(int64_t column, int64_t row, double scale, int64_t& x, int64_t& y) const
{
    Position(Scaled(*fRepeater, scale), column, row, x, y);
}

bool NRepeaterIterator::TileAt(int64_t x, int64_t y, double scale, int64_t& column, int64_t& row) const
{
    const Lattice lattice = Scaled(*fRepeater, scale);
    if (!IsUsable(lattice))
        return false;
    At(lattice, x, y, column, row);
    return true;
}

bool NRepeaterIterator::Begin(const RapportRect& rect, double scale, RapportRect& source,
                              RapportRect& destination)
{
    fWalking = false;
    fRect = rect;
    fLattice = Scaled(*fRepeater, scale);
    if (!IsUsable(fLattice) || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;

    // The tile range: the tiles at the corners of the rectangle widened by one tile.
    const Lattice& l = fLattice;
    const int64_t xl = int64_t{rect.left} - l.tileWidth;
    const int64_t xr = int64_t{rect.right} + l.tileWidth - 1;
    const int64_t yt = int64_t{rect.top} - l.tileHeight;
    const int64_t yb = int64_t{rect.bottom} + l.tileHeight - 1;
    int64_t cTL, rTL, cTR, rTR, cBL, rBL, cBR, rBR;
    At(l, xl, yt, cTL, rTL);
    At(l, xr, yt, cTR, rTR);
    At(l, xl, yb, cBL, rBL);
    At(l, xr, yb, cBR, rBR);
    fFirstColumn = std::min(cTL, cBL);
    fFirstRow = std::min(rTL, rTR);
    fLastColumn = std::max(cTR, cBR);
    fLastRow = std::max(rBL, rBR);
    if (fRepeater->GetColsBefore() != -1)
        fFirstColumn = -int64_t{fRepeater->GetColsBefore()};
    if (fRepeater->GetRowsBefore() != -1)
        fFirstRow = -int64_t{fRepeater->GetRowsBefore()};
    if (fRepeater->GetColsAfter() != -1)
        fLastColumn = fRepeater->GetColsAfter();
    if (fRepeater->GetRowsAfter() != -1)
        fLastRow = fRepeater->GetRowsAfter();

    // The range itself, last - first + 1. (Counting |first| + |last| + 1 instead would
    // only add tiles beyond the last column and row, which lie outside the rectangle and
    // yield nothing, and far from the origin it would walk millions of them.)
    fColumnsLeft = fLastColumn - fFirstColumn + 1;
    fRowCount = fLastRow - fFirstRow + 1;
    if (fColumnsLeft <= 0 || fRowCount <= 0)
        return false;
    fRowsLeft = fRowCount;
    fColumn = fFirstColumn;
    fRow = fFirstRow;
    Position(l, fColumn, fRow, fColumnX, fColumnY);
    fTileX = fColumnX;
    fTileY = fColumnY;
    fWalking = true;
    if (CutPiece(source, destination))
        return true;
    return Next(source, destination);
}

bool NRepeaterIterator::Next(RapportRect& source, RapportRect& destination)
{
    if (!fWalking)
        return false;
    const Lattice& l = fLattice;
    for (;;) {
        --fRowsLeft;
        ++fRow;
        if (fRowsLeft > 0) {
            const bool closesCycle = l.brickDen != 0 && fRow % l.brickDen == 0;
            fTileX = WrapAdd(fTileX, closesCycle ? l.lastShiftH : l.shiftH);
            fTileY = WrapAdd(fTileY, l.stepV);
        } else {
            --fColumnsLeft;
            ++fColumn;
            if (fColumnsLeft <= 0) {
                fWalking = false;
                return false;
            }
            fRow = fFirstRow;
            fRowsLeft = fRowCount;
            const bool closesCycle = l.dropDen != 0 && fColumn % l.dropDen == 0;
            fColumnX = WrapAdd(fColumnX, l.stepH);
            fColumnY = WrapAdd(fColumnY, closesCycle ? l.lastShiftV : l.shiftV);
            fTileX = fColumnX;
            fTileY = fColumnY;
        }
        if (CutPiece(source, destination))
            return true;
    }
}

bool NRepeaterIterator::CutPiece(RapportRect& source, RapportRect& destination) const
{
    const int64_t top = std::max<int64_t>(fTileY, fRect.top);
    const int64_t left = std::max<int64_t>(fTileX, fRect.left);
    // Past the rectangle the tile is clipped away; the comparison also keeps
    // fTileX + tileWidth from being formed for a wrapped position.
    if (top >= fRect.bottom || left >= fRect.right)
        return false;
    const int64_t bottom = std::min<int64_t>(fTileY + fLattice.tileHeight, fRect.bottom);
    const int64_t right = std::min<int64_t>(fTileX + fLattice.tileWidth, fRect.right);
    if (bottom <= top || right <= left)
        return false;
    destination = RapportRect{static_cast<int32_t>(top), static_cast<int32_t>(left),
                              static_cast<int32_t>(bottom), static_cast<int32_t>(right)};
    source = RapportRect{static_cast<int32_t>(top - fTileY), static_cast<int32_t>(left - fTileX),
                         static_cast<int32_t>(bottom - fTileY), static_cast<int32_t>(right - fTileX)};
    return true;
}
