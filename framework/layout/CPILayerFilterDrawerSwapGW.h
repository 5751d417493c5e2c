#pragma once
// The swap drawer of a layer filter chain's output: a rectangle is produced by the chain
// (for the view named in LayerPreviewParams) and drawn by an owned layer drawer through
// the display object the owner gives; tiles follow the chain view's tile grid. The
// params of every call are a LayerPreviewParams; a call without one, without a chain or
// without a view description answers -108, a chain view without a port -109.

#include "framework/layout/CPIDrawerSwapGW.h"
#include "framework/layout/LayerPreviewParams.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/PSSuites.h"

#include <memory>

class CPILayerDrawer;
class CPIPixelDisplay;

class CPILayerFilterDrawerSwapGW : public CPIDrawerSwapGW
{
public:
    // The suite, display object and controller go to the layer drawer; none is owned.
    CPILayerFilterDrawerSwapGW(const PSChannelPortsSuite3* suite, CPIPixelDisplay* display,
                               CNewDataController* controller, int32_t withBorder);
    ~CPILayerFilterDrawerSwapGW() override;

    CPILayerDrawer* GetLayerDrawer() const { return m_layerDrawer.get(); }

protected:
    int16_t NextTile(const VRect& strip, const VRect& stripView, VRect& tileSource, VRect& tileView,
                     const void* params) override;
    int16_t PrepareRect(const VRect& source, const VRect& view, const void* params) override;
    int16_t DrawRect(const VRect& source, const VRect& view, NDrawer* drawer, const void* params) override;

private:
    std::unique_ptr<CPILayerDrawer> m_layerDrawer;
};
