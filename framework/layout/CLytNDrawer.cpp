/*
 * Keeps an offscreen image of the visible window of a list's grid and supplies the cell arithmetic
 * and drawing helpers for drawers that fill it. Render prepares and clears the image, then lends
 * its drawer to the derived DrawContent; DrawToPort copies the finished image to a target later,
 * without drawing the cells again. LayoutCellWalk splits the window into whole cells and moves the
 * drawer's origin to the current one, so a visitor draws as if its cell began at (0, 0). An
 * exception in Render or DrawToPort is reported and becomes -108.
 */
#include "framework/layout/CLytNDrawer.h"

#include "framework/layout/CLayoutElement.h"
#include "libs/geometric/TileGrid.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <cstdlib>
#include <new>

CLytNDrawer::~CLytNDrawer()
{
    // The drawer owns the image; before the first Render the pointer is null and the delete does
    // nothing.
    delete m_image;
}

int32_t CLytNDrawer::Render(const VRect& rect, const void* params, const NRGBColor* background,
                            double resolution)
{
    try {
        const int32_t width = std::abs(rect.right - rect.left);
        const int32_t height = std::abs(rect.bottom - rect.top);
        if (m_image && (width != m_width || height != m_height || resolution != m_resolution)) {
            delete m_image;
            // Cleared before the new image is made: if that construction throws, DrawToPort and
            // the destructor find null and not a freed image.
            m_image = nullptr;
        }
        if (!m_image) {
            m_image = new NOffscreen(width, height, static_cast<float>(resolution));
            // Recorded only after the construction succeeded, so the size and resolution describe
            // the image that exists.
            m_width = width;
            m_height = height;
            m_resolution = resolution;
        }
        NDrawer* drawer = m_image->GetDrawer();
        if (!drawer)
            return -108;
        int32_t result = 0;
        try {
            drawer->Erase();
            if (background) {
                // The background is painted in image coordinates from (0, 0), not in the grid
                // coordinates of rect; the record's order is top, left, bottom, right.
                const NDrawerRect all{0, 0, height, width};
                drawer->SetClipRect(all);
                drawer->SetForeColor(*background);
                drawer->PaintRect(all);
            }
            result = DrawContent(rect, drawer, params);
        } catch (...) {
            // The drawer has to go back to the image on the failing path too; the rethrow then
            // reaches the outer handler, which turns it into -108.
            m_image->ReleaseDrawer(drawer);
            throw;
        }
        m_image->ReleaseDrawer(drawer);
        return result;
    } catch (...) {
        tvrk::TellCurrentFailure("CLytNDrawer::Render");
        return -108;
    }
}

int32_t CLytNDrawer::DrawToPort(int16_t h, int16_t v, NDrawer* target)
{
    if (!m_image || !target)
        return 0;
    try {
        target->DrawOffscreen(m_image, NDrawerPoint{v, h});
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("CLytNDrawer::DrawToPort");
        return -108;
    }
}

// Both cell sizes must be positive, which callers check first. With w = 100, a window from 250 to
// 550 starts in column 2 at offsetH 50, and area becomes 350 wide, so that it begins at a whole
// cell. The area can use the offsets because the class declares them before it.
LayoutCellWalk::LayoutCellWalk(const VRect& window, int32_t w, int32_t h)
    : firstCol(window.left / w), firstRow(window.top / h), offsetH(window.left % w),
      offsetV(window.top % h), area{0, 0, window.bottom - window.top + offsetV,
                                    window.right - window.left + offsetH},
      cellW(w), cellH(h)
{
}

void LayoutCellWalk::Begin(VRect& tile, int32_t& column, int32_t& row) const
{
    RectFirstTileWithIndex(area, cellW, cellH, 0, 0, tile, column, row);
}

bool LayoutCellWalk::Next(VRect& tile, int32_t& column, int32_t& row, bool rowByRow) const
{
    return RectNextTileWithIndex(area, cellW, cellH, 0, 0, tile, column, row, rowByRow);
}

// With offsetH 50, the tile at left 0 puts the origin at -50, so the first cell is cut by the
// image's left edge; the tile at 100 lands at 50.
void LayoutCellWalk::SetCellOrigin(NDrawer* drawer, const VRect& tile) const
{
    // The tiles start at whole cells, so the tile's corner is the cell's.
    drawer->SetOrigin(NDrawerPoint{tile.top - offsetV, tile.left - offsetH});
}

// GetOrigin reports the opposite sign of what SetOrigin takes; the values are negated here so that
// RestoreOrigin can pass them on unchanged.
void LayoutCellWalk::Origin(NDrawer* drawer, int32_t& h, int32_t& v)
{
    NDrawerPoint origin;
    drawer->GetOrigin(origin);
    h = -origin.h;
    v = -origin.v;
}

void LayoutCellWalk::RestoreOrigin(NDrawer* drawer, int32_t h, int32_t v)
{
    drawer->SetOrigin(NDrawerPoint{v, h});
}

void DrawLayoutElementClipped(NDrawer* drawer, CLayoutElement* element, double resolution, double scale,
                              bool onColour, uint32_t packedColour)
{
    const int32_t left = element->GetLeftPixels(resolution, scale);
    const int32_t top = element->GetTopPixels(resolution, scale);
    // The clip is in cell coordinates and takes the element's own size with a gap of 0, so its
    // content cannot run into the gap or a neighbour.
    drawer->SetClipRect(NDrawerRect{top, left, top + element->GetHeightPixels(resolution, scale, 0),
                                    left + element->GetWidthPixels(resolution, scale, 0)});
    if (onColour)
        element->DrawOnColor(drawer, packedColour, scale);
    else
        element->Draw(drawer, scale);
    // The cell's own clip is the whole image, shifted with the cell's origin.
    NDrawerPoint origin;
    drawer->GetOrigin(origin);
    NDrawerRect bounds;
    drawer->GetBounds(bounds);
    // Widens the clip again for the next element or the grid lines. If the cell's origin is at 50
    // in a 300 wide image, GetOrigin gives -50 and the clip runs from -50 to 250.
    drawer->SetClipRect(NDrawerRect{origin.v, origin.h, origin.v + bounds.bottom, origin.h + bounds.right});
}

// The lines lie on the last pixels inside the cell: for 100 by 20 they are at x = 99 and y = 19.
// The left and top edges come from the neighbouring cells.
void DrawLayoutCellLines(NDrawer* drawer, const NRGBColor& colour, int32_t cellW, int32_t cellH)
{
    drawer->SetForeColor(colour);
    drawer->DrawLine(NDrawerPoint{cellH - 1, cellW - 1}, NDrawerPoint{0, cellW - 1}, 1);
    drawer->DrawLine(NDrawerPoint{cellH - 1, 0}, NDrawerPoint{cellH - 1, cellW - 1}, 1);
}
