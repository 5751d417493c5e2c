/*
 * Paints a layout's body once as a single swatch cell and then frames it. DrawContent takes the
 * cell size from the body at the layout's resolution, shifts the drawer so the area lines up with
 * the cell grid, fills the body and draws its children clipped. It returns 0 whether or not
 * anything was drawn.
 */
#include "plugins/colorations/core/CLytBodyItemNDrawer.h"

#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFillData.h"
#include "libs/utilities/gui/NDrawer.h"
#include "plugins/colorations/core/DrawerOriginKept.h"

namespace {

constexpr int32_t kCellRecord = 0;

// The remainder in [0, divisor): areas left of or above the grid's start stay in step.
int32_t Within(int32_t value, int32_t divisor)
{
    // The % operator keeps the sign of the value: -7 within 20 leaves -7, which becomes 13.
    const int32_t rest = value % divisor;
    return rest < 0 ? rest + divisor : rest;
}

uint32_t Packed(const NRGBColor& colour)
{
    // Keeps the high byte of each 16-bit channel, red on top and the lowest byte zero: 0xFFFF,
    // 0x8000, 0 packs to 0xFF800000.
    return (static_cast<uint32_t>(colour.red >> 8) << 24) | (static_cast<uint32_t>(colour.green >> 8) << 16) |
           (static_cast<uint32_t>(colour.blue >> 8) << 8);
}

} // namespace

CLytBodyItemNDrawer::CLytBodyItemNDrawer(const NRGBColor* first, const NRGBColor* frame,
                                         const NRGBColor* background)
    : m_first(first ? *first : NRGBColor{0xFFFF, 0xFFFF, 0xFFFF}),
      m_frame(frame ? *frame : NRGBColor{0, 0, 0}),
      m_background(background ? *background : NRGBColor{0, 0, 0})
{
}

int32_t CLytBodyItemNDrawer::DrawContent(const VRect& rect, NDrawer* drawer, const void* params)
{
    if (!drawer || !params)
        return 0;
    const auto& p = *static_cast<const LayoutBodyItemParams*>(params);
    CLayoutBody* body = p.layout && p.layout->HasBody() ? p.layout->GetBody() : nullptr;
    if (!body || body->GetChildCount() == 0)
        return 0;
    const double resolution = p.layout->GetResolution();
    const int32_t cellW = body->GetWidthPixels(resolution, p.scale, 0);
    const int32_t cellH = body->GetHeightPixels(resolution, p.scale, 0);
    // A cell of no size has no place in a grid and no frame.
    if (cellW <= 0 || cellH <= 0)
        return 0;
    DrawerOriginKept kept(drawer);
    // For an area top of 130 and a cell height of 50 the vertical origin is -30, the offset of
    // that row within its cell.
    drawer->SetOrigin(NDrawerPoint{-Within(rect.top, cellH), -Within(rect.left, cellW)});
    if (!p.filler || p.filler->FillContainer(kCellRecord, body, 0)) {
        for (int32_t i = 0; i < body->GetChildCount(); ++i)
            if (CLayoutElement* child = body->GetChild(i))
                DrawLayoutElementClipped(drawer, child, resolution, p.scale, true, Packed(m_background));
    }
    // The frame is drawn from 0, 0 in the drawer's first origin, so the shift used for the items
    // must be undone before it.
    kept.Restore();
    drawer->SetForeColor(m_frame);
    drawer->FrameRect(NDrawerRect{0, 0, cellH, cellW});
    return 0;
}
