// NRepeaterIterator: walks the tiles of an NRepeater lattice that meet a destination
// rectangle, column by column from left to right and each column from top to bottom,
// and gives for each tile the covered part of the rectangle (destination) and the
// matching part inside the tile (source = destination minus the tile's position).
// A walk allocates nothing. Each column walks only the rows whose tiles can meet the
// rectangle (worked out exactly from the lattice), so a walk costs about its pieces
// whatever the rectangle's shape; the rows it skips are ones that would give nothing.
#pragma once

#include "libs/rapport/RapportRect.h"

#include <cstdint>

class NRepeater;

class NRepeaterIterator
{
public:
    explicit NRepeaterIterator(const NRepeater* repeater) : fRepeater(repeater) {}
    virtual ~NRepeaterIterator() = default;

    // Top-left corner of tile (column, row) on the lattice scaled by scale.
    virtual void TilePosition(int64_t column, int64_t row, double scale, int64_t& x, int64_t& y) const;
    // Column and row of the tile at (x, y) on the lattice scaled by scale; false when the
    // lattice has an empty tile or step, so that there is no tile to name.
    virtual bool TileAt(int64_t x, int64_t y, double scale, int64_t& column, int64_t& row) const;
    // Starts a walk over rect (top, left, bottom, right; bottom and right exclusive) and
    // gives its first piece; false when no tile meets the rectangle, when the rectangle
    // is empty, or when the lattice has an empty tile or step.
    virtual bool Begin(const RapportRect& rect, double scale, RapportRect& source, RapportRect& destination);
    // The next piece of the walk; false at its end, and whenever no walk is in progress.
    virtual bool Next(RapportRect& source, RapportRect& destination);

    // Walk state, for callers that need to know which tile a piece came from.
    bool IsWalking() const { return fWalking; }
    int64_t GetFirstColumn() const { return fFirstColumn; }
    int64_t GetFirstRow() const { return fFirstRow; }
    int64_t GetLastColumn() const { return fLastColumn; }
    int64_t GetLastRow() const { return fLastRow; }
    int64_t GetColumn() const { return fColumn; }
    int64_t GetRow() const { return fRow; }
    int64_t GetTileX() const { return fTileX; }
    int64_t GetTileY() const { return fTileY; }

private:
    // The repeater's lattice at a scale. 64-bit, so that positions far from the origin
    // cannot overflow on their way to being clipped.
    struct Lattice
    {
        int64_t tileWidth = 0;
        int64_t tileHeight = 0;
        int64_t originH = 0;
        int64_t originV = 0;
        int64_t stepH = 0;
        int64_t shiftV = 0;
        int64_t lastShiftV = 0;
        int64_t shiftH = 0;
        int64_t stepV = 0;
        int64_t lastShiftH = 0;
        int64_t dropDen = 0;
        int64_t brickDen = 0;
    };

    static Lattice Scaled(const NRepeater& repeater, double scale);
    static bool IsUsable(const Lattice& lattice);
    static void Position(const Lattice& lattice, int64_t column, int64_t row, int64_t& x, int64_t& y);
    static void At(const Lattice& lattice, int64_t x, int64_t y, int64_t& column, int64_t& row);
    bool CutPiece(RapportRect& source, RapportRect& destination) const;
    // Moves the exact column start by (moveX, moveY), then sets the row range and
    // first tile of the current column from its start at the first row; false when
    // none of its rows can meet the rectangle.
    bool EnterColumn(int64_t moveX, int64_t moveY);
    // Makes rows from to to of the current column the ones to walk, from the first.
    void FirstTileAt(int64_t from, int64_t to);

    const NRepeater* fRepeater; // not owned
    RapportRect fRect{};
    Lattice fLattice;
    int64_t fFirstColumn = 0;
    int64_t fFirstRow = 0;
    int64_t fLastColumn = -1;
    int64_t fLastRow = -1;
    int64_t fColumnsLeft = 0;
    int64_t fRowsLeft = 0;
    int64_t fRowCount = 0;
    int64_t fColumn = 0;
    int64_t fRow = 0;
    int64_t fColumnX = 0; // first tile of the current column
    int64_t fColumnY = 0;
    // The same without wrapping, to tell where the wrapped positions are exact.
    __extension__ __int128 m_columnXExact = 0;
    __extension__ __int128 m_columnYExact = 0;
    // The rows that meet the rectangle by height, for columns starting at m_yRowsFor
    // (counted from the first row).
    __extension__ __int128 m_yRowsFor = 0;
    __extension__ __int128 m_yRowsFirst = 0;
    __extension__ __int128 m_yRowsLast = 0;
    bool m_yRowsKnown = false;
    int64_t m_closesBefore = 0; // brick cycles closed before the first row
    bool m_closesBeforeKnown = false;
    // The last column entered, where it meets the rectangle by width in rows rowsLo to
    // rowsHi, none cut by the height range lo to hi; rows is the brick cycle in rows,
    // advance its move across (one column step), reach the rest of the bound on the
    // positions its rows take.
    struct PhaseRows
    {
        bool known = false;
        int64_t column = 0;
        int64_t x0 = 0;
        int64_t lo = 0;
        int64_t hi = 0;
        int64_t rowsLo = 0;
        int64_t rowsHi = 0;
        int64_t rows = 0;
        int64_t advance = 0;
        int64_t reach = 0;
    };
    PhaseRows m_lastPhaseRows;
    int64_t fTileX = 0; // current tile
    int64_t fTileY = 0;
    bool fWalking = false;
};
