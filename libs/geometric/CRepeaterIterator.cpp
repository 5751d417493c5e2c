/*
 * Finds which tiles of a zoomed repeat lattice cover a rectangle and hands them out one at a time.
 * Begin takes a snapshot of the scaled lattice, the walk order and the index limits, then looks
 * for the first tile; Next carries on from the stored column and row. Both rely on Step to move
 * and Clip to reject tiles that miss the destination. An empty column range marks a walk that has
 * ended or never started. TilePosition and TileAt scale their own lattice and leave a running walk
 * alone.
 */
#include "libs/geometric/CRepeaterIterator.h"

#include <algorithm>
#include <cmath>

using tvrk::repeat::RepeatLattice;

namespace {
// v·z rounded half away from zero.
int64_t Zoomed(double v, double zoom)
{
    // Both signs round symmetrically: 2.5 becomes 3 and -2.5 becomes -3.
    const double x = v * zoom;
    return static_cast<int64_t>(x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5));
}

// Indices and positions far outside any image are out of range: refuse them.
constexpr int64_t kIndexLimit = 1000000000;

// Both bounds are exclusive and lie well inside int32, so an index that passes can be narrowed
// without loss.
bool InIndexRange(int64_t v)
{
    return v > -kIndexLimit && v < kIndexLimit;
}
} // namespace

// Keeps a reference, not a copy, so the repeater must outlive the iterator.
CRepeaterIterator::CRepeaterIterator(const CRepeater& repeater) : m_repeater(repeater) {}

CRepeaterIterator::~CRepeaterIterator() = default;

RepeatLattice CRepeaterIterator::Scaled(double zoom, bool withNumerators) const
{
    const CRepeater& r = m_repeater;
    RepeatLattice l{};
    l.tileWidth = Zoomed(r.GetTileWidth(), zoom);
    l.tileHeight = Zoomed(r.GetTileHeight(), zoom);
    l.originH = Zoomed(r.GetOriginH(), zoom);
    l.originV = Zoomed(r.GetOriginV(), zoom);
    l.stepH = Zoomed(r.GetStepH(), zoom);
    l.shiftV = Zoomed(r.GetDropV(), zoom);
    l.shiftH = Zoomed(r.GetBrickH(), zoom);
    l.stepV = Zoomed(r.GetStepV(), zoom);
    l.dropDen = r.GetDropDenominator();
    l.brickDen = r.GetBrickDenominator();
    const int64_t dropNumerator = withNumerators ? r.GetDropNumerator() : 1;
    const int64_t brickNumerator = withNumerators ? r.GetBrickNumerator() : 1;
    // The last shift is derived from values already rounded to the zoom, so the step and shift
    // must be set first. Scaling the stored correction would round it separately: at zoom 0.5 a
    // step of 101 and a shift of 50 become 51 and 25, and the cycle has to close on those.
    l.lastShiftV = r.GetDropCorrection() != 0
                       ? RepeatLattice::CycleClose(dropNumerator, l.stepV, l.dropDen, l.shiftV)
                       : 0;
    l.lastShiftH = r.GetBrickCorrection() != 0
                       ? RepeatLattice::CycleClose(brickNumerator, l.stepH, l.brickDen, l.shiftH)
                       : 0;
    return l;
}

bool CRepeaterIterator::Lookup(const RepeatLattice& l, double x, double y, int64_t& column, int64_t& row)
{
    int64_t c = 0;
    int64_t r = 0;
    l.TileAt(x, y, c, r);
    // Tested in 64 bits, before the caller narrows; on failure column and row are not touched.
    if (!InIndexRange(c) || !InIndexRange(r))
        return false;
    column = c;
    row = r;
    return true;
}

void CRepeaterIterator::TilePosition(int32_t& x, int32_t& y, int32_t column, int32_t row, double zoom) const
{
    int64_t px = 0;
    int64_t py = 0;
    Scaled(zoom, false).Position(column, row, px, py);
    x = static_cast<int32_t>(px);
    y = static_cast<int32_t>(py);
}

void CRepeaterIterator::TileAt(int32_t x, int32_t y, int32_t& column, int32_t& row, double zoom) const
{
    const RepeatLattice l = Scaled(zoom, false);
    int64_t c = 0;
    int64_t r = 0;
    // With an unusable lattice or an index out of range the caller's column and row keep their
    // values.
    if (l.IsUsable() && Lookup(l, x, y, c, r)) {
        column = static_cast<int32_t>(c);
        row = static_cast<int32_t>(r);
    }
}

bool CRepeaterIterator::Begin(const VRect& destination, VRect& tilePart, VRect& destinationPart, double zoom)
{
    m_destination = destination;
    m_lattice = Scaled(zoom, true);
    m_order = m_repeater.GetWalkOrder();
    // The range is emptied before the first check, so after any early false return Next answers
    // false too.
    m_firstColumn = 0;
    m_lastColumn = -1;
    if (!m_lattice.IsUsable() || m_order < 0 || m_order > 3 || VRectIsEmpty(destination))
        return false;
    int64_t firstColumn = 0;
    int64_t firstRow = 0;
    int64_t lastColumn = 0;
    int64_t lastRow = 0;
    m_lattice.TileRange(destination.top, destination.left, destination.bottom, destination.right, firstColumn,
                        firstRow, lastColumn, lastRow);
    if (!InIndexRange(firstColumn) || !InIndexRange(firstRow) || !InIndexRange(lastColumn) ||
        !InIndexRange(lastRow))
        return false;
    const CRepeater& rep = m_repeater;
    // A limit other than -1 replaces the computed bound, even where it reaches past the
    // destination; such tiles are dropped later by EnterColumn or Clip. Widening comes before the
    // negation, which could overflow in int32.
    m_firstColumn = rep.GetColumnsBefore() != -1 ? -int64_t{rep.GetColumnsBefore()} : firstColumn;
    m_firstRow = rep.GetRowsBefore() != -1 ? -int64_t{rep.GetRowsBefore()} : firstRow;
    m_lastColumn = rep.GetColumnsAfter() != -1 ? int64_t{rep.GetColumnsAfter()} : lastColumn;
    m_lastRow = rep.GetRowsAfter() != -1 ? int64_t{rep.GetRowsAfter()} : lastRow;
    if (m_firstColumn > m_lastColumn || m_firstRow > m_lastRow) {
        m_firstColumn = 0;
        m_lastColumn = -1;
        return false;
    }
    m_columnRows.emplace(m_lattice, destination.top, destination.left, destination.bottom, destination.right,
                         m_firstRow, m_lastRow);
    m_column = m_order >= 2 ? m_lastColumn : m_firstColumn;
    // If the first column has no rows, or its first tile is clipped away, Next continues the
    // search from here.
    if (EnterColumn() && Clip(tilePart, destinationPart))
        return true;
    return Next(tilePart, destinationPart);
}

bool CRepeaterIterator::EnterColumn()
{
    // An empty row range makes the next Step leave this column at once.
    if (!m_columnRows->Rows(m_column, m_rowFrom, m_rowTo)) {
        m_rowFrom = 0;
        m_rowTo = -1;
        return false;
    }
    m_row = m_order % 2 == 0 ? m_rowFrom : m_rowTo;
    m_lattice.Position(m_column, m_row, m_x, m_y);
    return true;
}

bool CRepeaterIterator::Step()
{
    const bool down = m_order % 2 == 0;
    const bool right = m_order < 2;
    // Even orders run down to m_rowTo and odd ones up to m_rowFrom; only when the column is used
    // up does the column change.
    if (m_rowFrom <= m_rowTo && (down ? m_row < m_rowTo : m_row > m_rowFrom)) {
        m_row += down ? 1 : -1;
        m_lattice.Position(m_column, m_row, m_x, m_y);
        return true;
    }
    // Columns without rows are passed over, so a true result always stands on a real row with m_x
    // and m_y up to date.
    do {
        if (right ? m_column >= m_lastColumn : m_column <= m_firstColumn)
            return false;
        m_column += right ? 1 : -1;
    } while (!EnterColumn());
    return true;
}

bool CRepeaterIterator::Clip(VRect& tilePart, VRect& destinationPart) const
{
    const int64_t top = std::max<int64_t>(m_destination.top, m_y);
    const int64_t left = std::max<int64_t>(m_destination.left, m_x);
    // A tile past the destination is clipped away before its far edges are formed
    // (a wrapped position plus the tile size could overflow).
    if (top >= m_destination.bottom || left >= m_destination.right)
        return false;
    const int64_t bottom = std::min<int64_t>(m_destination.bottom, m_y + m_lattice.tileHeight);
    const int64_t right = std::min<int64_t>(m_destination.right, m_x + m_lattice.tileWidth);
    if (left >= right || top >= bottom)
        return false;
    destinationPart = {static_cast<int32_t>(top), static_cast<int32_t>(left), static_cast<int32_t>(bottom),
                       static_cast<int32_t>(right)};
    // Subtracting the tile's corner gives zoomed tile pixels. A tile at x = -30, 100 wide, over a
    // destination from 0 to 50 covers 0 to 50 there and 30 to 80 in itself.
    tilePart = {static_cast<int32_t>(top - m_y), static_cast<int32_t>(left - m_x),
                static_cast<int32_t>(bottom - m_y), static_cast<int32_t>(right - m_x)};
    return true;
}

bool CRepeaterIterator::Next(VRect& tilePart, VRect& destinationPart)
{
    // Also covers a call before Begin, when m_columnRows is still unset.
    if (m_firstColumn > m_lastColumn)
        return false;
    while (Step())
        if (Clip(tilePart, destinationPart))
            return true;
    // Emptying the range makes the end permanent: later calls return false until a new Begin.
    m_firstColumn = 0;
    m_lastColumn = -1;
    return false;
}
