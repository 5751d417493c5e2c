/*
 * Connects the swap drawer to a layer filter chain. In a full render PrepareRect has the chain
 * compute a source rectangle, and DrawRect then paints it from the chain's view port. In a tiled
 * render NextTile does the computing and also learns from the chain which tile comes next. All
 * three take the chain and the output from the params of the call.
 */
#include "framework/layout/CPILayerFilterDrawerSwapGW.h"

#include "framework/host/preview/CPILayerDrawer.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "libs/adm/jovADMDrawerSuite5.h"

namespace {

const LayerPreviewParams* Usable(const void* params)
{
    const auto* p = static_cast<const LayerPreviewParams*>(params);
    return p && p->chain && p->viewData ? p : nullptr;
}

} // namespace

CPILayerFilterDrawerSwapGW::CPILayerFilterDrawerSwapGW(const PSChannelPortsSuite3* suite,
                                                       CPIPixelDisplay* display,
                                                       CNewDataController* controller, int32_t withBorder)
    : CPIDrawerSwapGW(withBorder), m_layerDrawer(std::make_unique<CPILayerDrawer>(suite, display, controller))
{
}

// Defined here because the header only declares CPILayerDrawer, and unique_ptr needs the complete
// type to delete it.
CPILayerFilterDrawerSwapGW::~CPILayerFilterDrawerSwapGW() = default;

int16_t CPILayerFilterDrawerSwapGW::NextTile(const VRect& strip, const VRect& stripView, VRect& tileSource,
                                             VRect& tileView, const void* params)
{
    const LayerPreviewParams* p = Usable(params);
    if (!p)
        return -108;
    // The chain moves a copy, so tileSource still names the previous tile when the call fails.
    VRect cursor = tileSource;
    if (const int16_t code = p->chain->ProcessNextTile(strip, &cursor, p->tileState, p->output))
        return code;
    if (VRectIsEmpty(cursor)) {
        tileSource = VRect{};
        tileView = VRect{};
        return 0;
    }
    // The tile's own mapping, placed where the strip lies in the image.
    VRect mappedTile{}, mappedStrip{};
    m_mapping.MapRect(mappedTile, cursor);
    m_mapping.MapRect(mappedStrip, strip);
    // If strip maps to top 300 and lies at 60 in the image, dv is -240, and a tile mapped to 364
    // lands at 124.
    const int32_t dv = stripView.top - mappedStrip.top;
    const int32_t dh = stripView.left - mappedStrip.left;
    tileSource = cursor;
    tileView =
        VRect{mappedTile.top + dv, mappedTile.left + dh, mappedTile.bottom + dv, mappedTile.right + dh};
    return 0;
}

int16_t CPILayerFilterDrawerSwapGW::PrepareRect(const VRect& source, const VRect&, const void* params)
{
    const LayerPreviewParams* p = Usable(params);
    if (!p)
        return -108;
    // The chain's call fills this flag, but only the returned code counts here.
    bool computed = false;
    return p->chain->ProcessViewRect(nullptr, source, p->tileState, &computed, nullptr, nullptr, p->output);
}

int16_t CPILayerFilterDrawerSwapGW::DrawRect(const VRect& source, const VRect& view, NDrawer* drawer,
                                             const void* params)
{
    const LayerPreviewParams* p = Usable(params);
    if (!p || !drawer)
        return -108;
    CPILayerPort* port = p->chain->GetViewPort(p->output);
    if (!port)
        return -109;
    return m_layerDrawer->DrawRect(port, *p->viewData, p->mode, source, view,
                                   jovADMDrawerSuite5().GetPortRef(drawer),
                                   const_cast<char*>(p->profileName));
}
