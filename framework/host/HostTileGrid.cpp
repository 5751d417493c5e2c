/*
 * Steps through the host tiles that cover an area, aligning the area's corner to the tile grid
 * first.
 */
#include "framework/host/HostTileGrid.h"

#include "libs/geometric/TileGrid.h"

namespace {

int32_t LineAtOrBefore(int32_t position, int32_t origin, int32_t side)
{
    int64_t offset = (int64_t(position) - origin) % side;
    // The remainder keeps the dividend's sign: position -10, origin 0 and side 128 give -10,
    // corrected to 118, so the line is -128.
    if (offset < 0)
        offset += side;
    return static_cast<int32_t>(position - offset);
}

} // namespace

bool HostTileGrid::First(const VRect& area, VRect& tile) const
{
    if (!IsValid() || VRectIsEmpty(area))
        return false;
    RectFirstTile(area, m_size.h, m_size.v, LineAtOrBefore(area.left, m_origin.h, m_size.h),
                  LineAtOrBefore(area.top, m_origin.v, m_size.v), tile);
    return true;
}

bool HostTileGrid::Next(const VRect& area, VRect& tile) const
{
    return RectNextTile(area, m_size.h, m_size.v, LineAtOrBefore(area.left, m_origin.h, m_size.h),
                        LineAtOrBefore(area.top, m_origin.v, m_size.v), tile, true);
}
