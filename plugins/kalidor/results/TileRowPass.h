#pragma once
// A chain's pass over a whole image made one row of a view's tiles after the other:
// every active stage makes its share of a row before the next row starts, so that a
// stage whose pixels only the next stage reads, each at its own place, can give a row's
// memory back once it has been read instead of holding the whole image. A row of a
// stage's tiles is walked in the order a pass over the whole image walks it, so the
// tiles are made in the same order.

#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <functional>

class CPILayerFilterCTNR;
class CPILayerView;

// The rows of rowsOf's grid that meet whole, each through chain.ProcessViewRect(view);
// afterRow is told each row's rectangle once it is made and answers a status (non-zero
// stops the pass). The progress count and total run on across the rows. The first
// non-zero status is answered.
// Rows go together, whole and in order, until a step holds at least leastTiles of the
// grid's tiles across whole: each stage shares a step's tiles out among the workers,
// which all wait for the step's last tile before the next stage starts, so one row of a
// narrow image leaves most of them waiting. afterRow is then told each step's rectangle.
int16_t ProcessInTileRows(CPILayerFilterCTNR& chain, const CPILayerView& rowsOf, const VRect& whole,
                          ChannelSelection& defaults, bool* computed, double* progressCount,
                          double* progressTotal, int32_t view,
                          const std::function<int16_t(const VRect& row)>& afterRow, int64_t leastTiles = 1);

// The tiles a step of ProcessInTileRows holds for the strip workers: eight each (one row
// at a time with a single worker).
int64_t TilesPerStepForWorkers();
