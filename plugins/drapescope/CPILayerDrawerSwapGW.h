#pragma once
// The painter of the 3D preview's small preview buttons: a swap drawer that shows a
// layer chain's view in one go. The caller brings the chain's pixels up to date before
// it renders; the drawer only draws them, through its layer drawer and the display it is
// given (the plug-in gives the colour-managed one), into the dialog-manager drawer's
// port. It walks no tiles of its own: a tile-by-tile render ends at once.
//
// The params of every render are a LayerPreviewParams (framework/layout).

#include "framework/layout/CPILayerFilterDrawerSwapGW.h"

class CPIPixelDisplay;

class CPILayerDrawerSwapGW : public CPILayerFilterDrawerSwapGW
{
public:
    // The display stays the caller's.
    CPILayerDrawerSwapGW(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                         CPIPixelDisplay* display);

protected:
    // The rectangles go back as they came.
    int16_t NextTile(const VRect& strip, const VRect& stripView, VRect& tileSource, VRect& tileView,
                     const void* params) override;
    // 0: the chain's pixels are the caller's to prepare.
    int16_t PrepareRect(const VRect& source, const VRect& view, const void* params) override;
};
