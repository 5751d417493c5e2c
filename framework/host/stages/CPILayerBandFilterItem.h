#pragma once
// The ordinary stage for an image filter that takes several tiles at once as it takes
// bands: each tile's transfer reads the source and writes the view at that tile alone,
// and what the filter keeps across tiles does not depend on their order (counts added
// in, say). ProcessViewRect then computes the dirty tiles of a walk at once (as
// CPILayerFilterItem::WalkDirtyTilesAtOnce does) instead of one tile at a time with a
// wait for the bands of each; a filter that does not allow bands keeps the tile at a time.

#include "framework/host/stages/CPILayerFilterItem.h"

class CPILayerBandFilterItem : public CPILayerFilterItem
{
public:
    using CPILayerFilterItem::CPILayerFilterItem;

protected:
    bool TransfersTilesAtOnce() const override { return FilterTakesTilesAtOnce(); }
};
