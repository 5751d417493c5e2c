#include "plugins/kalidor/results/TileRowPass.h"

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerView.h"

#include <algorithm>

int16_t ProcessInTileRows(CPILayerFilterCTNR& chain, const CPILayerView& rowsOf, const VRect& whole,
                          ChannelSelection& defaults, bool* computed, double* progressCount,
                          double* progressTotal, int32_t view,
                          const std::function<int16_t(const VRect& row)>& afterRow)
{
    VPoint origin{}, tile{};
    rowsOf.GetTileOrigin(&origin);
    rowsOf.GetTileSize(&tile);
    const int64_t height = int64_t{whole.bottom} - whole.top;
    const int64_t rows = tile.v > 0 ? tile.v : std::max<int64_t>(height, 1);
    // The grid line at or above the first row; without a grid the area is one row.
    const int64_t above = tile.v > 0 ? ((int64_t{whole.top} - origin.v) % rows + rows) % rows : 0;
    for (int64_t top = int64_t{whole.top} - above; top < whole.bottom; top += rows) {
        const VRect row{int32_t(std::max<int64_t>(top, whole.top)), whole.left,
                        int32_t(std::min<int64_t>(top + rows, whole.bottom)), whole.right};
        if (const int16_t result =
                chain.ProcessViewRect(nullptr, row, &defaults, computed, progressCount, progressTotal, view))
            return result;
        if (const int16_t result = afterRow(row))
            return result;
    }
    return 0;
}
