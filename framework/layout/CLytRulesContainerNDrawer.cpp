/*
 * Repeats the template's rules across the visible columns of the strip, with the scaled rules plus
 * the gap as the cell size. Render of the base class has cleared the image before, so the early
 * returns leave just the background and still count as success. LayoutCellWalk places the drawer
 * at the cell's corner before the children are drawn.
 */
#include "framework/layout/CLytRulesContainerNDrawer.h"

#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutItem.h"
#include "framework/layout/CLayoutRules.h"
#include "framework/layout/LayoutDrawerParams.h"

CLytRulesContainerNDrawer::CLytRulesContainerNDrawer(const NRGBColor* lineColour, const NRGBColor* textColour)
    : m_lineColour(lineColour ? *lineColour : NRGBColor{0xFFFF, 0xFFFF, 0xFFFF}),
      m_textColour(textColour ? *textColour : NRGBColor{0, 0, 0})
{
}

int32_t CLytRulesContainerNDrawer::DrawContent(const VRect& rect, NDrawer* drawer, const void* params)
{
    const auto& p = *static_cast<const LayoutRulesParams*>(params);
    CLayoutRules* rules = p.layout && p.layout->HasRules() ? p.layout->GetRules() : nullptr;
    if (!rules || rules->GetChildCount() == 0)
        return 0;
    const double res = p.layout->GetResolution();
    const int32_t cellW = rules->GetWidthPixels(res, p.scale, p.gapH);
    const int32_t cellH = rules->GetHeightPixels(res, p.scale, p.gapV);
    // A cell of no size would divide by zero: background only.
    if (cellW <= 0 || cellH <= 0)
        return 0;
    const LayoutCellWalk walk(rect, cellW, cellH);
    walk.Walk(drawer, true, [&](int32_t column, int32_t) {
        // The walk counts from the window's first column, so firstCol is added before the test:
        // with firstCol 2 and a limit of 4, columns 0 and 1 are drawn and column 2 is skipped. The
        // sum is made in 64 bits so that it cannot overflow.
        if (static_cast<int64_t>(walk.firstCol) + column >= p.columnLimit)
            return;
        for (int32_t i = 0; i < rules->GetChildCount(); ++i) {
            CLayoutElement* child = rules->GetChild(i);
            if (auto* item = dynamic_cast<CLayoutItem*>(child))
                item->SetForeColor(m_textColour);
            DrawLayoutElementClipped(drawer, child, res, p.scale, false, 0);
        }
        // One gap other than 0 is enough to draw both lines.
        if (p.gapH != 0 || p.gapV != 0)
            DrawLayoutCellLines(drawer, m_lineColour, cellW, cellH);
    });
    return 0;
}
