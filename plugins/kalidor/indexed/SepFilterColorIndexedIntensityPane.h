#pragma once
// The intensities page's list: the same palette grid, where the selected cells
// (kSelected) are the colours being edited and a second mark (kEnabled) shows the first
// row of each colour of the filter. The page's slider and field send a percentage that
// every selected colour takes as its intensity; picking a row sends its entry so the
// slider can show it, and the selection count so it can enable itself. Arrow keys move
// the selection, Home, End, Page Up and Page Down scroll.

#include "plugins/kalidor/indexed/SepFilterColorIndexedListPane.h"

class SepFilterColorIndexedIntensityPane : public SepFilterColorIndexedListPane
{
public:
    SepFilterColorIndexedIntensityPane(wxControl* item, CMemoryController* controller,
                                       CColorIndexedMarked* model, CLayout* layout, CLayoutFillData* filler,
                                       void* userData);

    void ListenToMessage(int32_t message, void* parameter) override;
    // 16670 with the row's entry / 16671 with the number of selected rows.
    void BroadcastCellSelected(int32_t row) override;
    void BroadcastCellDeselected(int32_t row) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;

    void SyncMarks() override;
    void Restore() override;
    // Every filter colour takes its lightness as intensity; not an undo step.
    void ResetIntensities();
    // The selected colours take the intensity of the percentage, as one undo step.
    void SetSelectedIntensity(int32_t percent);

protected:
    void SampleAtRow(int32_t row, const EyedropperSample& sample) override;
    void FilterColorsChanged() override;
    void NewFilterMarks() override;

private:
    // Every palette entry takes the value through set, as one undo step.
    template <class Set> void SetEveryEntry(Set set);
    void SelectByKey(int32_t row, bool extend);
};
