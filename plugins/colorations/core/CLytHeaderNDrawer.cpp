/*
 * Fills a layout's header section and draws its children through the drawer. DrawContent checks
 * for a header with children, moves the origin, lets the filler load the header and then draws
 * each child clipped.
 */
#include "plugins/colorations/core/CLytHeaderNDrawer.h"

#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/layout/CLayoutHeader.h"
#include "libs/utilities/gui/NDrawer.h"
#include "plugins/colorations/core/DrawerOriginKept.h"

namespace {

constexpr int32_t kNoElement = -1; // the header belongs to no element of the set

} // namespace

int32_t CLytHeaderNDrawer::DrawContent(const VRect& rect, NDrawer* drawer, const void* params)
{
    if (!drawer || !params)
        return 0;
    const auto& p = *static_cast<const LayoutHeaderParams*>(params);
    CLayoutHeader* header = p.layout && p.layout->HasHeader() ? p.layout->GetHeader() : nullptr;
    if (!header || header->GetChildCount() == 0)
        return 0;
    // Taken before the origin moves, so the early return after a refused fill also puts it back.
    const DrawerOriginKept kept(drawer);
    // The full offset is used with no wrapping into a cell, since the header appears once: a top
    // of 40 gives -40.
    drawer->SetOrigin(NDrawerPoint{-rect.top, -rect.left});
    if (p.filler && !p.filler->FillContainer(kNoElement, header, 0))
        return 0;
    const double resolution = p.layout->GetResolution();
    for (int32_t i = 0; i < header->GetChildCount(); ++i)
        if (CLayoutElement* child = header->GetChild(i))
            DrawLayoutElementClipped(drawer, child, resolution, p.scale, false, 0);
    return 0;
}
