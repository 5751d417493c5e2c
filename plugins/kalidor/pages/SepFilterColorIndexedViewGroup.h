#pragma once
// The palette page of indexed-colour filters: the palette list, sized to a 16 x 16 grid of
// cells that run across, row after row. Menu: restore (0), every colour out of the filter.

#include "plugins/kalidor/indexed/SepFilterColorIndexedPane.h"
#include "plugins/kalidor/pages/SepFilterViewGroup.h"

class CColorIndexedMarked;
class CLayout;
class CLayoutFillData;
class CMemoryController;

// What a palette list is made from: the data controller, the list's own copy of the
// palette, its cell template and the fill object (all borrowed).
struct SepPaletteListSource
{
    CMemoryController* controller = nullptr;
    CColorIndexedMarked* palette = nullptr;
    CLayout* layout = nullptr;
    CLayoutFillData* filler = nullptr;
};

class SepFilterColorIndexedViewGroup : public SepFilterViewGroup
{
public:
    static constexpr int32_t kFrame = 128, kList = 127;
    // The grid's side in dialog units and in cells.
    static constexpr int32_t kListSide = 257, kCellsPerLine = 16;

    SepFilterColorIndexedViewGroup(BaseADMDialog* dialog, const SepPaletteListSource& source);

    void RunMenuEntry(int32_t entry) override;

    SepFilterColorIndexedPane* GetList() const { return m_list; }

    // The list's size and presentation both palette pages share.
    static void PresentPalette(SepFilterColorIndexedListPane* list);

private:
    SepFilterColorIndexedPane* m_list = nullptr;
};
