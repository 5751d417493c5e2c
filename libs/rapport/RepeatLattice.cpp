#include "libs/rapport/RepeatLattice.h"

#include "libs/rapport/RapportArithmetic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tvrk::repeat {

namespace {

using ::rapport::FloorDiv;
using ::rapport::WrapAdd;
using ::rapport::WrapMul;
using ::rapport::WrapSub;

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

bool FitsInt64(WideInt v)
{
    return v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max();
}

WideInt FloorDivWide(WideInt a, WideInt b) // b > 0
{
    // The 64-bit division where it serves: the 128-bit one is a library call.
    if (FitsInt64(a) && FitsInt64(b))
        return FloorDiv(static_cast<int64_t>(a), static_cast<int64_t>(b));
    WideInt q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

WideInt CeilDivWide(WideInt a, WideInt b) // b > 0
{
    return -FloorDivWide(-a, b);
}

WideInt AbsWide(WideInt a)
{
    return a < 0 ? -a : a;
}

// Positions whose size stays below this are the same wrapped and exact.
constexpr WideInt kExactLimit = WideInt{1} << 62;

// The k with lo <= base + k * step <= hi, as [first, last] (first > last: none);
// step 0 gives every k or none. A band a few steps wide is stepped across rather
// than divided a second time.
void StepsInto(WideInt base, WideInt step, WideInt lo, WideInt hi, WideInt& first, WideInt& last)
{
    if (step == 0) {
        const bool inside = base >= lo && base <= hi;
        first = inside ? 0 : 1;
        last = 0;
        return;
    }
    if (step < 0) {
        base = -base;
        step = -step;
        const WideInt top = -lo;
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
    first = -FloorDiv(base - lo, step);
    if (hi - lo < 4 * step) {
        last = first - 1;
        while (base + (last + 1) * step <= hi)
            ++last;
    } else {
        last = FloorDiv(hi - base, step);
    }
}

// a - b as a double, exact where the difference fits 64 bits.
double Difference(double a, int64_t b)
{
    return a - static_cast<double>(b);
}

} // namespace

int64_t RepeatLattice::CycleClose(int64_t num, int64_t step, int64_t den, int64_t shift)
{
    return WrapSub(WrapMul(num, step), WrapMul(den - 1, shift));
}

bool RepeatLattice::IsUsable() const
{
    if (tileWidth <= 0 || tileHeight <= 0 || stepH <= 0 || stepV <= 0)
        return false;
    if (brickDen == 0 && dropDen == 0 &&
        static_cast<WideInt>(stepH) * stepV - static_cast<WideInt>(shiftH) * shiftV == 0)
        return false;
    return true;
}

void RepeatLattice::Position(int64_t i, int64_t j, int64_t& x, int64_t& y) const
{
    if (brickDen != 0) {
        const int64_t q = FloorDiv(j, brickDen);
        x = WrapAdd(WrapAdd(WrapAdd(originH, WrapMul(i, stepH)), WrapMul(WrapSub(j, q), shiftH)),
                    WrapMul(q, lastShiftH));
        y = WrapAdd(originV, WrapMul(j, stepV));
    } else if (dropDen != 0) {
        const int64_t q = FloorDiv(i, dropDen);
        x = WrapAdd(originH, WrapMul(i, stepH));
        y = WrapAdd(WrapAdd(WrapAdd(originV, WrapMul(j, stepV)), WrapMul(WrapSub(i, q), shiftV)),
                    WrapMul(q, lastShiftV));
    } else {
        x = WrapAdd(WrapAdd(originH, WrapMul(i, stepH)), WrapMul(j, shiftH));
        y = WrapAdd(WrapAdd(originV, WrapMul(i, shiftV)), WrapMul(j, stepV));
    }
}

void RepeatLattice::ExactPosition(int64_t column, int64_t row, WideInt& x, WideInt& y) const
{
    const WideInt i = column;
    const WideInt j = row;
    if (brickDen != 0) {
        const WideInt q = FloorDiv(row, brickDen);
        x = WideInt{originH} + i * stepH + (j - q) * shiftH + q * lastShiftH;
        y = WideInt{originV} + j * stepV;
    } else if (dropDen != 0) {
        const WideInt q = FloorDiv(column, dropDen);
        x = WideInt{originH} + i * stepH;
        y = WideInt{originV} + j * stepV + (i - q) * shiftV + q * lastShiftV;
    } else {
        x = WideInt{originH} + i * stepH + j * shiftH;
        y = WideInt{originV} + i * shiftV + j * stepV;
    }
}

int64_t RepeatLattice::RowAdvanceXSlow(int64_t row) const
{
    const int64_t closes = WrapSub(FloorDiv(row, brickDen), FloorDiv(WrapSub(row, 1), brickDen));
    return WrapAdd(shiftH, WrapMul(closes, WrapSub(lastShiftH, shiftH)));
}

void RepeatLattice::TileAt(double x, double y, int64_t& i, int64_t& j) const
{
    i = 0;
    j = 0;
    if (!IsUsable())
        return;
    const double dx = Difference(x, originH);
    const double dy = Difference(y, originV);
    const auto sh = static_cast<double>(stepH);
    const auto sv = static_cast<double>(stepV);
    if (brickDen != 0) {
        j = TileIndex(dy / sv);
        const int64_t q = FloorDiv(j, brickDen);
        i = TileIndex((dx - static_cast<double>(j - q) * static_cast<double>(shiftH) -
                       static_cast<double>(q) * static_cast<double>(lastShiftH)) /
                      sh);
    } else if (dropDen != 0) {
        i = TileIndex(dx / sh);
        const int64_t q = FloorDiv(i, dropDen);
        j = TileIndex((dy - static_cast<double>(i - q) * static_cast<double>(shiftV) -
                       static_cast<double>(q) * static_cast<double>(lastShiftV)) /
                      sv);
    } else if (shiftH == 0) {
        i = TileIndex(dx / sh);
        j = TileIndex((dy - static_cast<double>(i) * static_cast<double>(shiftV)) / sv);
    } else {
        j = TileIndex((sh * dy - static_cast<double>(shiftV) * dx) /
                      (sh * sv - static_cast<double>(shiftH) * static_cast<double>(shiftV)));
        i = TileIndex((dx - static_cast<double>(j) * static_cast<double>(shiftH)) / sh);
    }
}

void RepeatLattice::TileRange(int64_t top, int64_t left, int64_t bottom, int64_t right, int64_t& firstColumn,
                              int64_t& firstRow, int64_t& lastColumn, int64_t& lastRow) const
{
    const double xl = static_cast<double>(left) - static_cast<double>(tileWidth);
    const double xr = static_cast<double>(right) + static_cast<double>(tileWidth) - 1;
    const double yt = static_cast<double>(top) - static_cast<double>(tileHeight);
    const double yb = static_cast<double>(bottom) + static_cast<double>(tileHeight) - 1;
    int64_t cTL, rTL, cTR, rTR, cBL, rBL, cBR, rBR;
    TileAt(xl, yt, cTL, rTL);
    TileAt(xr, yt, cTR, rTR);
    TileAt(xl, yb, cBL, rBL);
    TileAt(xr, yb, cBR, rBR);
    firstColumn = std::min(cTL, cBL);
    firstRow = std::min(rTL, rTR);
    lastColumn = std::max(cTR, cBR);
    lastRow = std::max(rBL, rBR);
}

ColumnRows::ColumnRows(const RepeatLattice& lattice, int64_t top, int64_t left, int64_t bottom, int64_t right,
                       int64_t firstRow, int64_t lastRow)
    : m_lattice(lattice), m_top(top), m_left(left), m_bottom(bottom), m_right(right), m_firstRow(firstRow),
      m_lastRow(lastRow),
      m_closesBefore(lattice.brickDen > 0 ? FloorDiv(firstRow, lattice.brickDen) : FloorDiv(firstRow, 1))
{
    // Column 0's start: the rest follows by whole column steps (and drops).
    WideInt x = 0;
    WideInt y = 0;
    lattice.ExactPosition(0, firstRow, x, y);
    m_rowX = x;
    m_rowY = y;
}

bool ColumnRows::Rows(int64_t column, int64_t& from, int64_t& to)
{
    const RepeatLattice& l = m_lattice;
    // The column's start at the first row, exact; the first row's part of it is the
    // same for every column.
    WideInt x0 = m_rowX + WideInt{column} * l.stepH;
    WideInt y0 = m_rowY;
    if (l.brickDen == 0) {
        const WideInt q = l.dropDen != 0 ? FloorDiv(column, l.dropDen) : 0;
        const WideInt shift =
            l.dropDen != 0 ? (column - q) * l.shiftV + q * l.lastShiftV : WideInt{column} * l.shiftV;
        y0 += shift;
    }

    // Where a column step moves x by one cycle of rows (bricks whose cycle adds up to
    // one tile step) and y not at all, the next column meets the rectangle in the rows
    // of this one moved up a cycle (the column before it: down a cycle), as long as its
    // rows were not cut by the height range.
    PhaseRows& previous = m_phase;
    if (previous.known && y0 == previous.y0 &&
        (column == previous.column + 1 || column == previous.column - 1)) {
        const int64_t sign = column > previous.column ? 1 : -1;
        const int64_t d = previous.rows * sign;
        if (x0 == WideInt{previous.x0} + WideInt{previous.advance} * sign &&
            AbsWide(x0) < kExactLimit - previous.reach && previous.rowsLo - d > previous.lo &&
            previous.rowsHi - d < previous.hi) {
            previous.column = column;
            previous.x0 = static_cast<int64_t>(x0);
            previous.rowsLo -= d;
            previous.rowsHi -= d;
            from = previous.rowsLo;
            to = previous.rowsHi;
            return true;
        }
    }
    previous.known = false;

    const int64_t first = m_firstRow;
    const int64_t last = m_lastRow;
    const WideInt span = WideInt{last} - first; // rows after the first
    WideInt lo = first;
    WideInt hi = last;

    // Rows step down by stepV. Skipping by y is exact where y never wraps. Columns
    // that start at the same height (all of them but on drops) share the range.
    if (AbsWide(y0) < kExactLimit && AbsWide(y0 + span * l.stepV) < kExactLimit) {
        if (!m_yRowsKnown || m_yRowsFor != y0) {
            StepsInto(y0, l.stepV, WideInt{m_top} - l.tileHeight + 1, WideInt{m_bottom} - 1, m_yRowsFirst,
                      m_yRowsLast);
            m_yRowsFor = y0;
            m_yRowsKnown = true;
        }
        lo = std::max(lo, first + m_yRowsFirst);
        hi = std::min(hi, first + m_yRowsLast);
    }

    // Rows step across by s, and by t where a brick cycle closes (at rows that are
    // multiples of the cycle d): x = x0 + (j - first) * s + c * (t - s), c the closes
    // after the first row. Row p + k * d of each phase p then lies at x0 + base(p) +
    // k * advance. A long cycle is not worth the phases, nor are a few rows; a cycle
    // counted backwards (a negative denominator) is left to the height range.
    const bool phases = l.brickDen >= 0;
    const bool brick = l.brickDen > 0;
    const bool drop = l.brickDen == 0 && l.dropDen != 0;
    const WideInt d = brick ? l.brickDen : 1;
    const WideInt s = drop ? 0 : l.shiftH;
    const WideInt t = brick ? l.lastShiftH : s;
    const WideInt reach = std::max(AbsWide(span), d); // rows from the first that the phases name
    const WideInt xBound = AbsWide(x0) + reach * AbsWide(s) + (reach + 1) * AbsWide(t - s);
    // A column already down to a few rows by height walks them as they are.
    if (phases && d <= 64 && xBound < kExactLimit && hi - lo >= 2 * d + 4) {
        // Every value here stays below kExactLimit: 64-bit arithmetic serves.
        const auto d64 = static_cast<int64_t>(d);
        const auto s64 = static_cast<int64_t>(s);
        const auto t64 = static_cast<int64_t>(t);
        const int64_t advance = (d64 - 1) * s64 + t64;
        const int64_t left = m_left - l.tileWidth + 1;
        const int64_t right = m_right - 1;
        // Phase p: the rows p + k * d, p one of the column's first d rows, at
        // x(p) + k * advance.
        const int64_t closes0 = m_closesBefore;
        const int64_t nextClose = (closes0 + 1) * d64;
        int64_t rowsLo = static_cast<int64_t>(hi) + 1;
        int64_t rowsHi = static_cast<int64_t>(lo) - 1;
        bool cut = false;
        for (int64_t p = first; p < first + d64; ++p) {
            const int64_t closes = p >= nextClose ? 1 : 0;
            const int64_t xp = static_cast<int64_t>(x0) + (p - first) * s64 + closes * (t64 - s64);
            int64_t a, b;
            StepsInto64(xp, advance, left, right, a, b);
            if (a > b)
                continue;
            // Far outside the rectangle k * d can pass 64 bits.
            const WideInt fromAll = WideInt{p} + WideInt{a} * d64;
            const WideInt toAll = WideInt{p} + WideInt{b} * d64;
            cut = cut || fromAll < lo || toAll > hi;
            const WideInt lower = std::max(lo, fromAll);
            const WideInt upper = std::min(hi, toAll);
            if (lower > upper)
                continue;
            rowsLo = std::min(rowsLo, static_cast<int64_t>(lower));
            rowsHi = std::max(rowsHi, static_cast<int64_t>(upper));
        }
        if (!cut && rowsLo <= rowsHi && rowsLo > lo && rowsHi < hi && advance == l.stepH) {
            previous.known = true;
            previous.column = column;
            previous.x0 = static_cast<int64_t>(x0);
            previous.y0 = y0;
            previous.lo = static_cast<int64_t>(lo);
            previous.hi = static_cast<int64_t>(hi);
            previous.rowsLo = rowsLo;
            previous.rowsHi = rowsHi;
            previous.rows = d64;
            previous.advance = advance;
            previous.reach = static_cast<int64_t>(xBound - AbsWide(x0));
        }
        lo = std::max(lo, WideInt{rowsLo});
        hi = std::min(hi, WideInt{rowsHi});
    }
    if (lo > hi)
        return false;
    from = static_cast<int64_t>(lo);
    to = static_cast<int64_t>(hi);
    return true;
}

} // namespace tvrk::repeat
