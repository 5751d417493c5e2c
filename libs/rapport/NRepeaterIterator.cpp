/*
 * Walks a scaled lattice over a rectangle and cuts each tile to it. Begin takes a scaled copy of
 * the repeater's lattice, settles the column and row range and enters the first column; Next then
 * moves by row, or by column once the rows run out, until CutPiece finds a piece that is not
 * empty. The current tile's position and the rows and columns still to go live in the object, so
 * one iterator carries one walk at a time.
 */
#include "libs/rapport/NRepeaterIterator.h"

#include "libs/rapport/NRepeater.h"
#include "libs/rapport/RapportArithmetic.h"

#include <algorithm>

using tvrk::repeat::RepeatLattice;

RepeatLattice NRepeaterIterator::Scaled(const NRepeater& repeater, double scale)
{
    RepeatLattice l;
    // Each length is rounded on its own, halves away from zero: a tile width and step of 5 at
    // scale 0.5 both become 3, so the tiles still meet without a gap.
    l.tileWidth = rapport::RoundHalfAway(repeater.GetTileWidth() * scale);
    l.tileHeight = rapport::RoundHalfAway(repeater.GetTileHeight() * scale);
    l.originH = rapport::RoundHalfAway(repeater.GetOriginH() * scale);
    l.originV = rapport::RoundHalfAway(repeater.GetOriginV() * scale);
    l.stepH = rapport::RoundHalfAway(repeater.GetStepH() * scale);
    l.shiftV = rapport::RoundHalfAway(repeater.GetShiftV() * scale);
    l.shiftH = rapport::RoundHalfAway(repeater.GetShiftH() * scale);
    l.stepV = rapport::RoundHalfAway(repeater.GetStepV() * scale);
    // Denominators count columns or rows, not pixels, so they stay unscaled.
    l.dropDen = repeater.GetDropDen();
    l.brickDen = repeater.GetBrickDen();
    // The last shift of a cycle is worked out again from the scaled steps, so that the
    // cycle still adds up to its numerator of whole steps.
    l.lastShiftV = repeater.GetLastShiftV() != 0
                       ? RepeatLattice::CycleClose(repeater.GetDropNum(), l.stepV, l.dropDen, l.shiftV)
                       : 0;
    l.lastShiftH = repeater.GetLastShiftH() != 0
                       ? RepeatLattice::CycleClose(repeater.GetBrickNum(), l.stepH, l.brickDen, l.shiftH)
                       : 0;
    return l;
}

void NRepeaterIterator::TilePosition(int64_t column, int64_t row, double scale, int64_t& x, int64_t& y) const
{
    Scaled(*fRepeater, scale).Position(column, row, x, y);
}

bool NRepeaterIterator::TileAt(int64_t x, int64_t y, double scale, int64_t& column, int64_t& row) const
{
    const RepeatLattice lattice = Scaled(*fRepeater, scale);
    if (!lattice.IsUsable())
        return false;
    lattice.TileAt(static_cast<double>(x), static_cast<double>(y), column, row);
    return true;
}

bool NRepeaterIterator::Begin(const RapportRect& rect, double scale, RapportRect& source,
                              RapportRect& destination)
{
    // Cleared first, so that each early return below leaves Next answering false.
    fWalking = false;
    fRect = rect;
    fLattice = Scaled(*fRepeater, scale);
    const int32_t corner = fRepeater->GetStartCorner();
    if (!fLattice.IsUsable() || rect.right <= rect.left || rect.bottom <= rect.top || corner < 0 ||
        corner > 3)
        return false;
    // Bit 0 of the corner picks the row direction and bit 1 the column direction; corner 3 sets
    // both.
    fUpward = (corner & 1) != 0;
    fLeftward = (corner & 2) != 0;

    fLattice.TileRange(rect.top, rect.left, rect.bottom, rect.right, fFirstColumn, fFirstRow, fLastColumn,
                       fLastRow);
    // A fixed count replaces the range worked out from the rectangle: 2 columns before and 3 after
    // give columns -2 to 3, six in all.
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
    if (fColumnsLeft <= 0 || fLastRow < fFirstRow)
        return false;
    fColumn = fLeftward ? fLastColumn : fFirstColumn;
    fColumnRows.emplace(fLattice, rect.top, rect.left, rect.bottom, rect.right, fFirstRow, fLastRow);
    fWalking = true;
    if (EnterColumn() && CutPiece(source, destination))
        return true;
    // The first tile gave nothing. Next needs fWalking already set, and steps on from the state
    // EnterColumn left.
    return Next(source, destination);
}

bool NRepeaterIterator::EnterColumn()
{
    int64_t from = 0;
    int64_t to = -1;
    if (!fColumnRows->Rows(fColumn, from, to)) {
        // With no rows left, the decrement in Next falls through to the column step.
        fRowsLeft = 0;
        return false;
    }
    fRow = fUpward ? to : from;
    fLattice.Position(fColumn, fRow, fTileX, fTileY);
    fRowsLeft = to - from + 1;
    return true;
}

bool NRepeaterIterator::Next(RapportRect& source, RapportRect& destination)
{
    if (!fWalking)
        return false;
    for (;;) {
        --fRowsLeft;
        if (fRowsLeft > 0 && fUpward) {
            --fRow;
            fLattice.Position(fColumn, fRow, fTileX, fTileY);
        } else if (fRowsLeft > 0) {
            // RowAdvanceX takes the row being entered, so fRow moves first. Going down adds one
            // step to the position; going up works it out anew.
            ++fRow;
            fTileX = rapport::WrapAdd(fTileX, fLattice.RowAdvanceX(fRow));
            fTileY = rapport::WrapAdd(fTileY, fLattice.stepV);
        } else {
            --fColumnsLeft;
            fColumn += fLeftward ? -1 : 1;
            if (fColumnsLeft <= 0) {
                fWalking = false;
                return false;
            }
            if (!EnterColumn())
                continue;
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
    // A tile that ends before the rectangle begins leaves nothing.
    if (bottom <= top || right <= left)
        return false;
    destination = RapportRect{static_cast<int32_t>(top), static_cast<int32_t>(left),
                              static_cast<int32_t>(bottom), static_cast<int32_t>(right)};
    // A tile at x = -30, 100 wide, over a rectangle from 0 to 50 gives destination 0 to 50 and
    // source 30 to 80.
    source = RapportRect{static_cast<int32_t>(top - fTileY), static_cast<int32_t>(left - fTileX),
                         static_cast<int32_t>(bottom - fTileY), static_cast<int32_t>(right - fTileX)};
    return true;
}
