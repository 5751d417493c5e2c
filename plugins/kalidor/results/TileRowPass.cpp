/*
 * Runs a filter chain over an area in full-width bands that follow the view's tile grid, top to
 * bottom, and calls back after each band. The first nonzero code from the chain or the callback
 * ends the walk and is returned. A companion function gives the least number of tiles that keeps
 * the workers busy in one band.
 */
#include "plugins/kalidor/results/TileRowPass.h"

#include "framework/filters/StripRunners.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/CPILayerView.h"

#include <algorithm>

int16_t ProcessInTileRows(CPILayerFilterCTNR& chain, const CPILayerView& rowsOf, const VRect& whole,
                          ChannelSelection& defaults, bool* computed, double* progressCount,
                          double* progressTotal, int32_t view,
                          const std::function<int16_t(const VRect& row)>& afterRow, int64_t leastTiles)
{
    VPoint origin{}, tile{};
    rowsOf.GetTileOrigin(&origin);
    rowsOf.GetTileSize(&tile);
    const int64_t height = int64_t{whole.bottom} - whole.top;
    // The grid's columns the area meets.
    const auto column = [&](int64_t x) {
        const int64_t offset = x - origin.h;
        // Rounds down on both sides of the origin: with tiles 100 wide, offset -1 gives column -1,
        // where plain division would give 0.
        return offset >= 0 ? offset / tile.h : -((-offset + tile.h - 1) / tile.h);
    };
    const int64_t across = tile.h > 0 && whole.right > whole.left
                               ? column(int64_t{whole.right} - 1) - column(whole.left) + 1
                               : 1;
    // Rounds up to whole tile rows: 8 tiles wanted with 3 across gives 3 rows, so 9 tiles.
    const int64_t together = std::max<int64_t>(1, (std::max<int64_t>(leastTiles, 1) + across - 1) / across);
    const int64_t rows = tile.v > 0 ? tile.v * together : std::max<int64_t>(height, 1);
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

int64_t TilesPerStepForWorkers()
{
    // As many as a walk of tiles computed at once hands the workers together.
    const int32_t workers = std::min(StripWorkerCount(), kMaxStripWorkers);
    // A single worker gains nothing from batching, so 1 keeps each band one tile row high.
    return workers > 1 ? CPILayerFilterItem::kTilesAtOncePerWorker * workers : 1;
}
