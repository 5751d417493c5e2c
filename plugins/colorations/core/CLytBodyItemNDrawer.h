#pragma once
// The painter of one swatch cell of the library browser: the layout's body filled for
// the cell's record (data index 0), its items drawn in order, each clipped to its box on
// the background colour, and a one-pixel frame around the cell. A body without items
// draws nothing, not even the frame; a filler that refuses leaves the frame alone. The
// area's corner falls at the same place within a cell as in the layout's own cell grid.
// The drawer's origin is put back on every way out.

#include "framework/layout/CLytNDrawer.h"
#include "libs/utilities/NRGBColor.h"

class CLayout;
class CLayoutFillData;

// The record Render hands to the cell painter.
struct LayoutBodyItemParams
{
    CLayout* layout = nullptr;
    CLayoutFillData* filler = nullptr; // may be null: the items as they stand
    double scale = 1.0;
};

class CLytBodyItemNDrawer : public CLytNDrawer
{
public:
    // Null colours: white (kept, not drawn), a black frame, a black background.
    CLytBodyItemNDrawer(const NRGBColor* first, const NRGBColor* frame, const NRGBColor* background);

    const NRGBColor& GetFirstColor() const { return m_first; }
    const NRGBColor& GetFrameColor() const { return m_frame; }
    const NRGBColor& GetBackgroundColor() const { return m_background; }

protected:
    int32_t DrawContent(const VRect& rect, NDrawer* drawer, const void* params) override;

private:
    NRGBColor m_first;
    NRGBColor m_frame;
    NRGBColor m_background;
};
