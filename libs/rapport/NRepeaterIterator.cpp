#include "libs/rapport/NRepeaterIterator.h"

#include "libs/rapport/NRepeater.h"
#include "libs/rapport/RapportArithmetic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using rapport::WrapAdd;
using rapport::WrapMul;
using rapport::WrapSub;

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

__extension__ using Wide = __int128;

bool FitsInt64(Wide v)
{
    return v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max();
}

Wide FloorDivWide(Wide a, Wide b) // b > 0
{
    // The 64-bit division where it serves: the 128-bit one is a library call.
    if (FitsInt64(a) && FitsInt64(b))
        return rapport::FloorDiv(static_cast<int64_t>(a), static_cast<int64_t>(b));
    Wide q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

Wide CeilDivWide(Wide a, Wide b) // b > 0
{
    return -FloorDivWide(-a, b);
}

Wide AbsWide(Wide a)
{
    return a < 0 ? -a : a;
}

// Positions whose size stays below this are the same wrapped and exact.
constexpr Wide kExactLimit = Wide{1} << 62;

// The k with lo <= base + k * step <= hi, as [first, last] (first > last: none);
// step 0 gives every k or none. A band a few steps wide is stepped across rather
// than divided a second time.
void StepsInto(Wide base, Wide step, Wide lo, Wide hi, Wide unbounded, Wide& first, Wide& last)
{
    if (step == 0) {
        const bool inside = base >= lo && base <= hi;
        first = inside ? -unbounded : 1;
        last = inside ? unbounded : 0;
        return;
    }
    if (step < 0) {
        base = -base;
        step = -step;
        const Wide top = -lo;
        lo = -hi;
        hi = top;
    }
    first = CeilDivWide(lo - base, step);
    if (hi - lo < 4 * step) {
        last = first - 1;
        while (base + (last + 1) * step <= hi)
            ++last;
    } else {
        last = FloorDivWide(hi - base, step);
    }
}

// The same in 64 bits, for values below kExactLimit (step 0: every k is within
// +-2^56).
void StepsInto64(int64_t base, int64_t step, int64_t lo, int64_t hi, int64_t& first, int64_t& last)
{
    if (step == 0) {
        const bool inside = base >= lo && base <= hi;
        first = inside ? -(int64_t{1} << 56) : 1;
        last = inside ? int64_t{1} << 56 : 0;
        return;
    }
    if (step < 0) {
        base = -base;
        step = -step;
        const int64_t top = -lo;
        lo = -hi;
        hi = top;
    }
    first = -rapport::FloorDiv(base - lo, step);
    if (hi - lo < 4 * step) {
        last = first - 1;
        while (base + (last + 1) * step <= hi)
            ++last;
    } else {
        last = rapport::FloorDiv(hi - base, step);
    }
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
    fColumn = fFirstColumn;
    Position(l, fColumn, fFirstRow, fColumnX, fColumnY);
    {
        // The same start without wrapping.
        const Wide i = fColumn, j = fFirstRow;
        if (l.brickDen != 0) {
            const Wide q = rapport::FloorDiv(fFirstRow, l.brickDen);
            m_columnXExact = Wide{l.originH} + i * l.stepH + (j - q) * l.shiftH + q * l.lastShiftH;
            m_columnYExact = Wide{l.originV} + j * l.stepV;
        } else if (l.dropDen != 0) {
            const Wide q = rapport::FloorDiv(fColumn, l.dropDen);
            m_columnXExact = Wide{l.originH} + i * l.stepH;
            m_columnYExact = Wide{l.originV} + j * l.stepV + (i - q) * l.shiftV + q * l.lastShiftV;
        } else {
            m_columnXExact = Wide{l.originH} + i * l.stepH + j * l.shiftH;
            m_columnYExact = Wide{l.originV} + i * l.shiftV + j * l.stepV;
        }
    }
    m_yRowsKnown = false;
    m_closesBeforeKnown = false;
    m_lastPhaseRows.known = false;
    fWalking = true;
    if (EnterColumn(0, 0) && CutPiece(source, destination))
        return true;
    return Next(source, destination);
}

bool NRepeaterIterator::EnterColumn(int64_t moveX, int64_t moveY)
{
    // Where a column step moves x by one cycle of rows (bricks whose cycle adds up to
    // one tile step) and y not at all, the next column meets the rectangle in the
    // rows of this one moved up a cycle, as long as its rows were not cut by the
    // height range: a strip crossing many columns then needs no division per column.
    PhaseRows& previous = m_lastPhaseRows;
    if (previous.known && moveY == 0 && moveX == previous.advance && fColumn == previous.column + 1) {
        const int64_t x0 = previous.x0 + moveX; // both below kExactLimit
        const int64_t d = previous.rows;
        if ((x0 < 0 ? -x0 : x0) < static_cast<int64_t>(kExactLimit) - previous.reach &&
            previous.rowsLo - d > previous.lo && previous.rowsHi - d < previous.hi) {
            m_columnXExact += moveX;
            previous.column = fColumn;
            previous.x0 = x0;
            previous.rowsLo -= d;
            previous.rowsHi -= d;
            FirstTileAt(previous.rowsLo, previous.rowsHi);
            return true;
        }
    }
    previous.known = false;

    const Lattice& l = fLattice;
    const int64_t first = fFirstRow;
    const int64_t last = fLastRow;
    const Wide span = Wide{last} - first; // rows after the first
    m_columnXExact += moveX;
    m_columnYExact += moveY;
    const Wide x0 = m_columnXExact;
    const Wide y0 = m_columnYExact;
    Wide lo = first;
    Wide hi = last;

    // Rows step down by stepV. Skipping by y is exact where y never wraps. Columns
    // that start at the same height (all of them but on drops) share the range.
    if (AbsWide(y0) < kExactLimit && AbsWide(y0 + span * l.stepV) < kExactLimit) {
        if (!m_yRowsKnown || m_yRowsFor != y0) {
            StepsInto(y0, l.stepV, Wide{fRect.top} - l.tileHeight + 1, Wide{fRect.bottom} - 1, 0,
                      m_yRowsFirst, m_yRowsLast);
            m_yRowsFor = y0;
            m_yRowsKnown = true;
        }
        lo = std::max(lo, first + m_yRowsFirst);
        hi = std::min(hi, first + m_yRowsLast);
    }

    // Rows step across by shiftH, and by lastShiftH where a brick cycle closes (at
    // rows that are multiples of the cycle): x = x0 + (j - first) * s + c * (t - s),
    // c the closes after the first row. Row p + k * d of each phase p then lies at
    // x0 + base(p) + k * advance. A long cycle is not worth the phases, nor are a
    // few rows.
    const Wide d = l.brickDen == 0 ? 1 : AbsWide(l.brickDen);
    const Wide s = l.shiftH;
    const Wide t = l.brickDen == 0 ? l.shiftH : l.lastShiftH;
    const Wide reach = std::max(AbsWide(span), d); // rows from the first that the phases name
    const Wide xBound = AbsWide(x0) + reach * AbsWide(s) + (reach + 1) * AbsWide(t - s);
    // Brick cycles closed before the first row, the same for every column.
    if (!m_closesBeforeKnown) {
        m_closesBefore = static_cast<int64_t>(FloorDivWide(first, d));
        m_closesBeforeKnown = true;
    }
    const Wide closesBefore = m_closesBefore;
    // A column already down to a few rows by height walks them as they are.
    if (d <= 64 && xBound < kExactLimit && hi - lo >= 2 * d + 4) {
        // Every value here stays below kExactLimit: 64-bit arithmetic serves.
        const auto d64 = static_cast<int64_t>(d);
        const auto s64 = static_cast<int64_t>(s);
        const auto t64 = static_cast<int64_t>(t);
        const int64_t advance = (d64 - 1) * s64 + t64;
        const int64_t left = int64_t{fRect.left} - l.tileWidth + 1;
        const int64_t right = int64_t{fRect.right} - 1;
        // Phase p: the rows p + k * d, p one of the column's first d rows, at
        // x(p) + k * advance.
        const auto closes0 = static_cast<int64_t>(closesBefore);
        const int64_t nextClose = (closes0 + 1) * d64;
        int64_t rowsLo = static_cast<int64_t>(hi) + 1, rowsHi = static_cast<int64_t>(lo) - 1;
        bool cut = false;
        for (int64_t p = first; p < first + d64; ++p) {
            const int64_t closes = (p >= nextClose ? closes0 + 1 : closes0) - closes0;
            const int64_t xp = static_cast<int64_t>(x0) + (p - first) * s64 + closes * (t64 - s64);
            int64_t a, b;
            StepsInto64(xp, advance, left, right, a, b);
            if (a > b)
                continue;
            // Far outside the rectangle k * d can pass 64 bits.
            const Wide fromAll = Wide{p} + Wide{a} * d64;
            const Wide toAll = Wide{p} + Wide{b} * d64;
            cut = cut || fromAll < lo || toAll > hi;
            const Wide from = std::max(lo, fromAll);
            const Wide to = std::min(hi, toAll);
            if (from > to)
                continue;
            rowsLo = std::min(rowsLo, static_cast<int64_t>(from));
            rowsHi = std::max(rowsHi, static_cast<int64_t>(to));
        }
        if (!cut && rowsLo <= rowsHi && rowsLo > lo && rowsHi < hi && advance == l.stepH) {
            previous.known = true;
            previous.column = fColumn;
            previous.x0 = static_cast<int64_t>(x0);
            previous.lo = static_cast<int64_t>(lo);
            previous.hi = static_cast<int64_t>(hi);
            previous.rowsLo = rowsLo;
            previous.rowsHi = rowsHi;
            previous.rows = d64;
            previous.advance = advance;
            previous.reach = static_cast<int64_t>(xBound - AbsWide(x0));
        }
        lo = std::max(lo, Wide{rowsLo});
        hi = std::min(hi, Wide{rowsHi});
    }
    if (lo > hi) {
        fRowsLeft = 0;
        return false;
    }
    FirstTileAt(static_cast<int64_t>(lo), static_cast<int64_t>(hi));
    return true;
}

void NRepeaterIterator::FirstTileAt(int64_t from, int64_t to)
{
    // The tile at row from, from the column start as the row steps reach it (wrapping
    // as they do).
    const Lattice& l = fLattice;
    const int64_t first = fFirstRow;
    const Wide d = l.brickDen == 0 ? 1 : AbsWide(l.brickDen);
    const Wide closesBefore = m_closesBefore;
    // Closes after the first row up to row from: the rows from the first plus the
    // first's place in its cycle, in whole cycles.
    const int64_t closes =
        l.brickDen == 0
            ? 0
            : static_cast<int64_t>(FloorDivWide(Wide{from} - first + (first - closesBefore * d), d));
    const int64_t rows = WrapSub(from, first);
    fTileX = WrapAdd(fColumnX, WrapAdd(WrapMul(WrapSub(rows, closes), l.shiftH),
                                       WrapMul(closes, l.brickDen == 0 ? l.shiftH : l.lastShiftH)));
    fTileY = WrapAdd(fColumnY, WrapMul(rows, l.stepV));
    fRow = from;
    fRowsLeft = to - from + 1;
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
            const bool closesCycle = l.dropDen != 0 && fColumn % l.dropDen == 0;
            fColumnX = WrapAdd(fColumnX, l.stepH);
            fColumnY = WrapAdd(fColumnY, closesCycle ? l.lastShiftV : l.shiftV);
            if (!EnterColumn(l.stepH, closesCycle ? l.lastShiftV : l.shiftV))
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
    if (bottom <= top || right <= left)
        return false;
    destination = RapportRect{static_cast<int32_t>(top), static_cast<int32_t>(left),
                              static_cast<int32_t>(bottom), static_cast<int32_t>(right)};
    source = RapportRect{static_cast<int32_t>(top - fTileY), static_cast<int32_t>(left - fTileX),
                         static_cast<int32_t>(bottom - fTileY), static_cast<int32_t>(right - fTileX)};
    return true;
}
