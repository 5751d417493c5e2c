/*
 * Walks the tiles that an area touches and finds how large they get under a mapping. First and
 * Next derive the same starting lines from the area, so both need the same area.
 */
#include "framework/host/tiles/HostTileGrid.h"

#include "framework/host/tiles/TileMemory.h"
#include "libs/geometric/TileGrid.h"

#include <algorithm>

namespace {

int32_t LineAtOrBefore(int32_t position, int32_t origin, int32_t side)
{
    // The remainder takes the sign of the dividend: position -3, origin 0 and side 256 give -3,
    // raised to 253, hence line -256.
    int64_t offset = (int64_t(position) - origin) % side;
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

// Call after First answered true: a tile side of 0 would divide by zero here.
bool HostTileGrid::Next(const VRect& area, VRect& tile) const
{
    return RectNextTile(area, m_size.h, m_size.v, LineAtOrBefore(area.left, m_origin.h, m_size.h),
                        LineAtOrBefore(area.top, m_origin.v, m_size.v), tile, true);
}

VRect HostTileGrid::LargestMappedTile(const VRect& area, const CProportionalVRects& mapping) const
{
    // The tallest and the widest tile may be different ones.
    int64_t rows = 0, columns = 0;
    Walk(area, [&](const VRect& tile) {
        VRect mapped{};
        mapping.MapRect(mapped, tile);
        rows = std::max<int64_t>(rows, int64_t(mapped.bottom) - mapped.top);
        columns = std::max<int64_t>(columns, int64_t(mapped.right) - mapped.left);
        return int16_t{0};
    });
    return VRect{0, 0, TileMemory::CheckedBytes(rows), TileMemory::CheckedBytes(columns)};
}
