#pragma once
// The palette page's list: a marked cell (kSelected) is a colour of the filter. A click
// toggles the cell, which adds its colour to the filter or takes it out; the eyedropper
// adds with Shift, removes with Shift+Alt and otherwise lets the nearest cell blink.
// Every change is one undo step and goes out as the filter's colour list (16661).
//
// Palette rows with the same colour are one filter colour: adding never puts a colour in
// twice, and every row of that colour shows the mark.

#include "plugins/kalidor/indexed/SepFilterColorIndexedListPane.h"

class SepFilterColorIndexedPane : public SepFilterColorIndexedListPane
{
public:
    SepFilterColorIndexedPane(wxControl* item, CMemoryController* controller, CColorIndexedMarked* model,
                              CLayout* layout, CLayoutFillData* filler, void* userData);

    // A row marked adds its colour; unmarked (-1: all) removes it.
    void BroadcastCellSelected(int32_t row) override;
    void BroadcastCellDeselected(int32_t row) override;
    void BroadcastCellContext(ViewCellRecord& record) override;
    // The palette list takes no keys.
    bool ObeyCommand(uint32_t command, void* parameter) override;

    void SyncMarks() override;
    void Restore() override;

protected:
    void SampleAtRow(int32_t row, const EyedropperSample& sample) override;
    void FilterColorsChanged() override;
    void NewFilterMarks() override;
};
