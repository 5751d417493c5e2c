#include "plugins/kalidor/pages/SepFilterColorIndexedViewGroup.h"

#include "framework/panes/GlobalsADMItem.h"

#include <cmath>

namespace {

uint16_t Inverse(uint16_t channel)
{
    return static_cast<uint16_t>(~channel);
}

} // namespace

SepFilterColorIndexedViewGroup::SepFilterColorIndexedViewGroup(BaseADMDialog* dialog,
                                                               const SepPaletteListSource& source)
    : SepFilterViewGroup(dialog, kFrame)
{
    m_list = Own(new SepFilterColorIndexedPane(Item(kList), source.controller, source.palette, source.layout,
                                               source.filler, nullptr));
    PresentPalette(m_list);
    // The palette list in the dialog's own colours; a marked cell shows inverted.
    const _t_ADMRGBColor background = *GetPanelColor(1);
    m_list->SetBackgroundColor(background);
    m_list->SetCellColor(background);
    m_list->SetGridColor(*GetPanelColor(11));
    m_list->SetSelectionColor(
        _t_ADMRGBColor{Inverse(background.red), Inverse(background.green), Inverse(background.blue)});
    m_list->SetContentColor(*GetPanelColor(29));
}

void SepFilterColorIndexedViewGroup::PresentPalette(SepFilterColorIndexedListPane* list)
{
    const auto scaled = [](float scale) { return static_cast<int32_t>(std::lround(kListSide * scale)); };
    sADMItem.Size(list->GetItem(), scaled(GetPanelScaleX()), scaled(GetPanelScaleY()));
    list->SetColumns(kCellsPerLine);
    // Cells run across: a palette reads row after row.
    list->SetFillOrder(1);
    list->SetDragEnabled(false);
}

void SepFilterColorIndexedViewGroup::RunMenuEntry(int32_t entry)
{
    // The list records the restore as one undo step of its own.
    if (entry == 0)
        m_list->Restore();
}
