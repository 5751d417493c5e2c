#pragma once
// The base of the layout drawers: an offscreen at the size of the last rendered
// window of a list's grid, into which Render draws on demand.

#include "libs/utilities/NRGBColor.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class NDrawer;
class NOffscreen;
class CLayoutElement;

class CLytNDrawer
{
public:
    CLytNDrawer() = default;
    CLytNDrawer(const CLytNDrawer&) = delete;
    CLytNDrawer& operator=(const CLytNDrawer&) = delete;
    virtual ~CLytNDrawer();

    // Erases the offscreen (made anew for another size or resolution), fills the
    // background when given and calls DrawContent; its code, or -108 on failure.
    virtual int32_t Render(const VRect& rect, const void* params, const NRGBColor* background,
                           double resolution);
    // 0, or -108 when the copy fails; nothing before the first render.
    virtual int32_t DrawToPort(int16_t h, int16_t v, NDrawer* target);
    virtual NOffscreen* GetOffscreen() const { return m_image; }

protected:
    virtual int32_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) = 0;

    NOffscreen* m_image = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    // The resolution asked for: the offscreen itself always answers 72.
    double m_resolution = 0;
};

// The cells of a window onto a grid of cellW × cellH cells: the window's corner
// falls in cell (firstCol, firstRow), offsetH and offsetV pixels into it. Visit calls
// back for each cell of the area, with the drawer's origin at the cell's corner.
class LayoutCellWalk
{
public:
    LayoutCellWalk(const VRect& window, int32_t cellW, int32_t cellH);
    int32_t firstCol, firstRow, offsetH, offsetV;
    // visit (column, row) counted from the window's first cell; row bands first or
    // column bands first.
    template <typename Visit> void Walk(NDrawer* drawer, bool rowByRow, Visit visit) const;

    VRect area;
    int32_t cellW, cellH;

private:
    void Begin(VRect& tile, int32_t& column, int32_t& row) const;
    bool Next(VRect& tile, int32_t& column, int32_t& row, bool rowByRow) const;
    void SetCellOrigin(NDrawer* drawer, const VRect& tile) const;
    static void RestoreOrigin(NDrawer* drawer, int32_t h, int32_t v);
    static void Origin(NDrawer* drawer, int32_t& h, int32_t& v);
};

template <typename Visit> void LayoutCellWalk::Walk(NDrawer* drawer, bool rowByRow, Visit visit) const
{
    if (area.right <= 0 || area.bottom <= 0)
        return;
    VRect tile{};
    int32_t column = 0, row = 0, h = 0, v = 0;
    Origin(drawer, h, v);
    Begin(tile, column, row);
    do {
        SetCellOrigin(drawer, tile);
        visit(column, row);
        RestoreOrigin(drawer, h, v);
    } while (Next(tile, column, row, rowByRow));
}

// Draws an element clipped to its own pixel rectangle at (resolution, scale); on
// a colour (packed 0xRRGGBB00) when onColour.
void DrawLayoutElementClipped(NDrawer* drawer, CLayoutElement* element, double resolution, double scale,
                              bool onColour, uint32_t packedColour);
// The two grid lines of a cell: its right and its bottom edge.
void DrawLayoutCellLines(NDrawer* drawer, const NRGBColor& colour, int32_t cellW, int32_t cellH);
