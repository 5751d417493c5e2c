// RepeatLattice: the arithmetic of a repeat lattice at one scale, shared by every walk
// over its tiles. Tile (i, j), column i and row j, has its top-left corner at
//   brickDen != 0: q = floor(j / brickDen); X = originH + i*stepH + (j - q)*shiftH + q*lastShiftH;
//                                           Y = originV + j*stepV
//   dropDen  != 0: q = floor(i / dropDen);  X = originH + i*stepH;
//                                           Y = originV + j*stepV + (i - q)*shiftV + q*lastShiftV
//   otherwise:                              X = originH + i*stepH + j*shiftH;
//                                           Y = originV + i*shiftV + j*stepV
// A walk keeps its own set-up (how it scales its repeater, which tile range it takes)
// and its own order; the positions, the lookup of the tile at a point and the rows of a
// column that can meet a rectangle are worked out here, once.
#pragma once

#include <cstdint>

namespace tvrk::repeat {

__extension__ using WideInt = __int128;

struct RepeatLattice
{
    // 64-bit, so that positions far from the origin cannot overflow on their way to
    // being clipped.
    int64_t tileWidth = 0;
    int64_t tileHeight = 0;
    int64_t originH = 0;
    int64_t originV = 0;
    int64_t stepH = 0;
    int64_t stepV = 0;
    int64_t shiftV = 0;     // drop of a column against the one before it
    int64_t shiftH = 0;     // brick shift of a row against the one above it
    int64_t lastShiftV = 0; // the drop that closes a cycle of dropDen columns
    int64_t lastShiftH = 0; // the brick shift that closes a cycle of brickDen rows
    int64_t dropDen = 0;
    int64_t brickDen = 0;

    // The shift that closes a cycle of den shifts to num whole steps (wrapping for a
    // numerator far beyond its denominator: such positions lie far outside any image).
    static int64_t CycleClose(int64_t num, int64_t step, int64_t den, int64_t shift);

    // Positive tile sizes and steps, and steps that span a plane.
    bool IsUsable() const;

    // Top-left corner of tile (column, row), wrapping instead of overflowing.
    void Position(int64_t column, int64_t row, int64_t& x, int64_t& y) const;
    // The same without wrapping.
    void ExactPosition(int64_t column, int64_t row, WideInt& x, WideInt& y) const;

    // The tile whose cell holds (x, y), cycles counted floored (a count truncated toward
    // zero puts points left of or above the origin into the next cycle, and where a
    // cycle's last shift differs from the others by more than a tile, a range taken
    // from such lookups misses tiles). Columns shifted alone are looked up column
    // first, as drops are: the inverse of the sheared grid names the cell of the
    // parallelogram the steps span, not the tile. Indices are clamped to +-4e18; a
    // lattice that is not usable gives (0, 0).
    void TileAt(double x, double y, int64_t& column, int64_t& row) const;

    // The range of tiles that can meet a rectangle (bottom and right exclusive): the
    // tiles at its corners widened by one tile.
    void TileRange(int64_t top, int64_t left, int64_t bottom, int64_t right, int64_t& firstColumn,
                   int64_t& firstRow, int64_t& lastColumn, int64_t& lastRow) const;

    // How far x moves from row - 1 to row within a column.
    int64_t RowAdvanceX(int64_t row) const
    {
        if (brickDen > 0)
            return row % brickDen == 0 ? lastShiftH : shiftH;
        if (brickDen < 0)
            return RowAdvanceXSlow(row);
        return dropDen != 0 ? 0 : shiftH;
    }

private:
    int64_t RowAdvanceXSlow(int64_t row) const;
};

// The rows of each column of a tile range whose tiles can meet a rectangle, worked out
// exactly from the lattice, so that a walk costs about its pieces whatever the
// rectangle's shape. Columns may be asked in any order; asked one after another, a
// strip crossing many columns needs no division per column.
class ColumnRows
{
public:
    // rect: top, left, bottom, right (bottom and right exclusive); rows firstRow to
    // lastRow are the range the walk takes. The lattice must be usable.
    ColumnRows(const RepeatLattice& lattice, int64_t top, int64_t left, int64_t bottom, int64_t right,
               int64_t firstRow, int64_t lastRow);

    // The rows from to to of column whose tiles can meet the rectangle; false when none
    // can. Rows outside them give nothing; rows inside may still give nothing.
    bool Rows(int64_t column, int64_t& from, int64_t& to);

private:
    RepeatLattice m_lattice;
    int64_t m_top, m_left, m_bottom, m_right;
    int64_t m_firstRow, m_lastRow;
    int64_t m_closesBefore; // brick cycles closed before the first row
    WideInt m_rowX = 0;     // the start of column 0 at the first row
    WideInt m_rowY = 0;
    // The rows that meet the rectangle by height, for columns starting at m_yRowsFor.
    WideInt m_yRowsFor = 0;
    WideInt m_yRowsFirst = 0;
    WideInt m_yRowsLast = 0;
    bool m_yRowsKnown = false;
    // The last column worked out in full, where it meets the rectangle by width in rows
    // rowsLo to rowsHi, none cut by the height range lo to hi; rows is the brick cycle
    // in rows, advance its move across (one column step), reach the rest of the bound
    // on the positions its rows take.
    struct PhaseRows
    {
        bool known = false;
        int64_t column = 0;
        int64_t x0 = 0;
        WideInt y0 = 0;
        int64_t lo = 0;
        int64_t hi = 0;
        int64_t rowsLo = 0;
        int64_t rowsHi = 0;
        int64_t rows = 0;
        int64_t advance = 0;
        int64_t reach = 0;
    };
    PhaseRows m_phase;
};

} // namespace tvrk::repeat
