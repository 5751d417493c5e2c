/*
 * Paints the visible part of a strip of check cells from the marks of the item container: first
 * the fill, then the picture, then the separator, so later parts lie on top. The window is split
 * into tiles that begin at whole cells, and the drawer's origin is shifted by the part of the
 * first cell that is scrolled out. The container stays locked while its marks are read, and the
 * origin is put back at the end.
 */
#include "framework/layout/CPICheckViewContainerDrawerGW.h"

#include "framework/cms/CurrentPort.h"
#include "framework/layout/PainterParams.h"
#include "framework/separation/CContainerMarked.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/geometric/TileGrid.h"

#include <cmath>

// The flag for the unselected fill is kept apart from the colour because black is a valid fill and
// must differ from no fill.
CPICheckViewContainerDrawerGW::CPICheckViewContainerDrawerGW(int32_t pictureBase,
                                                             const _t_ADMRGBColor* separatorColour,
                                                             const _t_ADMRGBColor* unselectedFill,
                                                             const _t_ADMRGBColor* selectedFill)
    : m_pictureBase(pictureBase),
      m_separatorColour(separatorColour ? *separatorColour : _t_ADMRGBColor{0xFFFF, 0xFFFF, 0xFFFF}),
      m_selectedFill{0, 0, 0}, m_hasUnselectedFill(unselectedFill != nullptr),
      m_unselectedFill(unselectedFill ? *unselectedFill : _t_ADMRGBColor{0, 0, 0})
{
    if (selectedFill)
        m_selectedFill = *selectedFill;
    else // the highlight colour; the dialog manager leaves the record as it is (black)
        jovADMBasicSuite4().ADMColorToRGBColor(static_cast<ADMColor>(2), &m_selectedFill);
}

int16_t CPICheckViewContainerDrawerGW::DrawContent(const VRect& rect, NDrawer* drawer, const void* params)
{
    jovADMDrawerSuite5 drawers;
    SetCurrentPort(drawers.GetPortRef(drawer));
    const auto& p = *static_cast<const CheckColumnPainterParams*>(params);
    // The gap belongs to the cell and is scaled with it before rounding: a width of 16 with a gap
    // of 1 at scale 1.5 gives 25.5, so 26 pixels.
    const auto cellW = static_cast<int32_t>(std::round((p.checkWidth + p.gapH) * p.scale));
    const auto cellH = static_cast<int32_t>(std::round((p.itemHeight + p.gapV) * p.scale));
    // A cell of no size would divide by zero: the image stays as cleared.
    if (cellW <= 0 || cellH <= 0 || !p.items)
        return 0;
    const int32_t offsetH = rect.left % cellW;
    const int32_t offsetV = rect.top % cellH;
    // Entries run along one direction, so whole cells scrolled out at the top or left are simply
    // added up. With cellH 20 and rect.top 50 in a single column, the first entry is 2 and offsetV
    // is 10.
    const int32_t first = rect.top / cellH + rect.left / cellW;
    const int32_t count = p.items->GetCount();
    p.items->Lock();
    _t_ADMPoint savedOrigin{};
    drawers.GetOrigin(drawer, &savedOrigin);
    const _t_ADMPoint origin{-offsetH, -offsetV};
    drawers.SetOrigin(drawer, &origin);
    // The area grows by the offsets to make up for the shifted origin; otherwise the last cells at
    // the right and bottom would be missing.
    const VRect area{0, 0, rect.bottom - rect.top + offsetV, rect.right - rect.left + offsetH};
    VRect tile{};
    int32_t column = 0, row = 0;
    RectFirstTileWithIndex(area, cellW, cellH, 0, 0, tile, column, row);
    do {
        const int32_t entry = column + row + first;
        // In this loop continue goes to the condition at the end, which still advances to the next
        // tile, so the walk ends normally past the last entry.
        if (entry >= count)
            continue;
        const _t_ADMRect cell = PainterADMRect(tile.top, tile.left, tile.top + cellH, tile.left + cellW);
        if (p.items->IsMarked(entry, CContainerMarked::kSelected))
            PainterFill(drawer, m_selectedFill, cell.top, cell.left, cell.bottom, cell.right);
        else if (m_hasUnselectedFill)
            PainterFill(drawer, m_unselectedFill, cell.top, cell.left, cell.bottom, cell.right);
        const int32_t picture =
            m_pictureBase + (p.items->IsMarked(entry, CContainerMarked::kEnabled) ? 1 : 0);
        drawers.DrawRecoloredResPictureCentered(drawer, p.plugin, picture, &cell,
                                                static_cast<ADMRecolorStyle>(4));
        if (p.gapH != 0 || p.gapV != 0) {
            drawers.SetRGBColor(drawer, &m_separatorColour);
            // The separator takes the last pixel row inside the cell, and is drawn when either gap
            // is not 0.
            PainterLine(drawer, cell.left, cell.bottom - 1, cell.right - 1, cell.bottom - 1);
        }
    } while (RectNextTileWithIndex(area, cellW, cellH, 0, 0, tile, column, row, true));
    p.items->Unlock();
    // GetOrigin and SetOrigin use opposite signs, so the saved point is negated to restore it.
    const _t_ADMPoint restore{-savedOrigin.h, -savedOrigin.v};
    drawers.SetOrigin(drawer, &restore);
    return 0;
}
