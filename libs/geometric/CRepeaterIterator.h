#pragma once
// Walks the tiles of a CRepeater's lattice, scaled by a zoom, that cover a
// destination rectangle: for each, the covered part in destination coordinates
// and the same part in tile coordinates. The walk covers every column of the
// index range and in each every row, in one of four orders; a tile lies where
// the tile position formula puts its indices, whatever the order. Each column
// walks only the rows whose tiles can meet the destination; the rows it skips are
// ones that would give nothing.
//
// A lattice with zero steps or tile sizes, or a walk order outside 0 .. 3,
// gives no tiles (Begin answers false) instead of dividing by zero.

#include "libs/geometric/CRepeater.h"
#include "libs/rapport/RepeatLattice.h"
#include "platform/psapi/PSTypes.h"

#include <optional>

class CRepeaterIterator
{
public:
    explicit CRepeaterIterator(const CRepeater& repeater);
    CRepeaterIterator(const CRepeaterIterator&) = default;
    virtual ~CRepeaterIterator();

    // The top-left corner of tile (column, row) of the lattice at the zoom. This
    // query and TileAt work a cycle's last shift out with a numerator of 1, as
    // defined for them; the walk uses the real numerator, so for other numerators
    // their positions are not those of the walk's tiles.
    virtual void TilePosition(int32_t& x, int32_t& y, int32_t column, int32_t row, double zoom) const;
    // The tile of the lattice at the zoom holding (x, y), cycles counted floored.
    virtual void TileAt(int32_t x, int32_t y, int32_t& column, int32_t& row, double zoom) const;
    // Starts a walk over the destination and gives its first covered tile;
    // false when no tile of the index range covers it.
    virtual bool Begin(const VRect& destination, VRect& tilePart, VRect& destinationPart, double zoom);
    // The next covered tile; false after the last.
    virtual bool Next(VRect& tilePart, VRect& destinationPart);

    int32_t GetColumn() const { return static_cast<int32_t>(m_column); }
    int32_t GetRow() const { return static_cast<int32_t>(m_row); }

private:
    // The lattice scaled by a zoom, its cycles closed with the stored numerators or 1.
    tvrk::repeat::RepeatLattice Scaled(double zoom, bool withNumerators) const;
    // The tile of the lattice holding (x, y); false beyond the indices a walk takes.
    static bool Lookup(const tvrk::repeat::RepeatLattice& l, double x, double y, int64_t& column,
                       int64_t& row);
    // The part of the current tile inside the destination; false when empty.
    bool Clip(VRect& tilePart, VRect& destinationPart) const;
    // Makes the rows of the current column that can meet the destination the ones to
    // walk, from the order's first; false when there are none.
    bool EnterColumn();
    // Moves to the next tile of the walk; false past the last.
    bool Step();

    const CRepeater& m_repeater;
    tvrk::repeat::RepeatLattice m_lattice{};
    std::optional<tvrk::repeat::ColumnRows> m_columnRows;
    VRect m_destination{};
    int32_t m_order = 0;
    int64_t m_firstColumn = 0;
    int64_t m_lastColumn = -1;
    int64_t m_firstRow = 0;
    int64_t m_lastRow = -1;
    int64_t m_column = 0;
    int64_t m_row = 0;
    int64_t m_rowFrom = 0; // rows of the current column that can meet the destination
    int64_t m_rowTo = -1;
    int64_t m_x = 0;
    int64_t m_y = 0;
};
