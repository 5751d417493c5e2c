#pragma once
// The grid of a list view: one cell per entry, drawn from the template's BODY
// after the fill data put the entry's values into the body's items.

#include "framework/layout/CLytNDrawer.h"

struct LayoutBodyParams;

class CLytBodyContainerNDrawer : public CLytNDrawer
{
public:
    // Null colours: white lines, no fill of unselected cells, the dialog manager's
    // highlight colour for selected ones (black: it has none), black text.
    CLytBodyContainerNDrawer(const NRGBColor* lineColour, const NRGBColor* backgroundColour,
                             const NRGBColor* selectionColour, const NRGBColor* textColour);

    // The entry of the cell at (column, row) of the whole grid before skipping, or
    // -1 when the limits leave no cell there.
    static int64_t GridPosition(const LayoutBodyParams& params, int64_t column, int64_t row);

protected:
    int32_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;

private:
    NRGBColor m_lineColour;
    bool m_hasBackground;
    NRGBColor m_backgroundColour;
    NRGBColor m_selectionColour;
    NRGBColor m_textColour;
};
