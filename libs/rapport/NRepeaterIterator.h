// NRepeaterIterator: walks the tiles of an NRepeater lattice that meet a destination
// rectangle column by column, from the repeater's start corner: 0 top left (columns
// left to right, each from top to bottom), 1 bottom left (left to right, each from the
// bottom up), 2 top right (right to left, top to bottom), 3 bottom right (right to
// left, bottom up), the walk orders of the geometry library's repeater. It gives for each tile the covered
// part of the rectangle (destination) and the matching part inside the tile (source = destination minus the
// tile's position). A walk allocates nothing. Each column walks only the rows whose tiles can meet the
// rectangle (worked out exactly from the lattice), so a walk costs about its pieces
// whatever the rectangle's shape; the rows it skips are ones that would give nothing.
#pragma once

#include "libs/rapport/RapportRect.h"
#include "libs/rapport/RepeatLattice.h"

#include <cstdint>
#include <optional>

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
    // is empty, when the lattice has an empty tile or step, or when the start corner is
    // none of 0 to 3.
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
    static tvrk::repeat::RepeatLattice Scaled(const NRepeater& repeater, double scale);
    bool CutPiece(RapportRect& source, RapportRect& destination) const;
    // Makes the rows of the current column that can meet the rectangle the ones to
    // walk, from the first; false when there are none.
    bool EnterColumn();

    const NRepeater* fRepeater; // not owned
    RapportRect fRect{};
    tvrk::repeat::RepeatLattice fLattice;
    std::optional<tvrk::repeat::ColumnRows> fColumnRows;
    int64_t fFirstColumn = 0;
    int64_t fFirstRow = 0;
    int64_t fLastColumn = -1;
    int64_t fLastRow = -1;
    int64_t fColumnsLeft = 0;
    int64_t fRowsLeft = 0;
    int64_t fColumn = 0;
    int64_t fRow = 0;
    int64_t fTileX = 0; // current tile
    int64_t fTileY = 0;
    bool fUpward = false;   // rows from the bottom up (start corners 1 and 3)
    bool fLeftward = false; // columns from right to left (start corners 2 and 3)
    bool fWalking = false;
};
