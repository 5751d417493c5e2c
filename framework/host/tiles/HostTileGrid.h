#pragma once
// The cells of a host channel port's tile grid that an area touches, each clipped to
// the area, row by row and left to right within a row.
//
// Cells are counted from the grid line at or before the area's top-left: the grid's
// origin is only defined up to whole tiles, and counting from a line right of or below
// the area would make the first tile larger than a tile (and overrun one-tile buffers).

#include "libs/geometric/CProportionalVRects.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class HostTileGrid
{
public:
    HostTileGrid(VPoint origin, VPoint size) : m_origin(origin), m_size(size) {}

    bool IsValid() const { return m_size.v > 0 && m_size.h > 0; }
    VPoint Size() const { return m_size; }
    // Both grids cut the plane into the same cells: the same size, origins whole tiles
    // apart.
    bool SameCells(const HostTileGrid& other) const
    {
        return IsValid() && m_size.v == other.m_size.v && m_size.h == other.m_size.h &&
               (int64_t(m_origin.v) - other.m_origin.v) % m_size.v == 0 &&
               (int64_t(m_origin.h) - other.m_origin.h) % m_size.h == 0;
    }
    // (0, 0, tile height, tile width).
    VRect TileBounds() const { return VRect{0, 0, m_size.v, m_size.h}; }
    // The first tile of a non-empty area; false for an empty area or an invalid grid.
    bool First(const VRect& area, VRect& tile) const;
    // The tile after tile; false after the last.
    bool Next(const VRect& area, VRect& tile) const;
    // Calls visit(tile) for every tile of the area until one answers non-zero, and
    // answers that (0 after the last tile, and for an empty area).
    template <class Visit> int16_t Walk(const VRect& area, const Visit& visit) const
    {
        VRect tile{};
        if (!First(area, tile))
            return 0;
        do {
            if (const int16_t status = visit(tile))
                return status;
        } while (Next(area, tile));
        return 0;
    }

    // The bounds (0, 0, rows, columns) of a buffer that holds every tile of the area
    // once mapped: a mapping that enlarges puts a tile onto more than a tile. -108 is
    // thrown when that does not fit 32 bits.
    VRect LargestMappedTile(const VRect& area, const CProportionalVRects& mapping) const;

private:
    VPoint m_origin;
    VPoint m_size;
};

// A rectangle shifted by (vertical, horizontal).
inline VRect ShiftedRect(const VRect& r, VPoint shift)
{
    return VRect{r.top + shift.v, r.left + shift.h, r.bottom + shift.v, r.right + shift.h};
}

// A tile in buffer coordinates: (0, 0, its height, its width).
inline VRect TileArea(const VRect& tile)
{
    return VRect{0, 0, tile.bottom - tile.top, tile.right - tile.left};
}
