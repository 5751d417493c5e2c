/*
 * Keeps the filter's colour list and the marked palette cells in step. Clicks and modified
 * eyedropper samples both end in BroadcastCellSelected or BroadcastCellDeselected, which change
 * the list inside an undo step, broadcast it and rebuild the marks. The list decides which cells
 * are marked, so one change can alter several rows of equal colour.
 */
#include "plugins/kalidor/indexed/SepFilterColorIndexedPane.h"

#include "framework/colorfilters/CColorIndexed.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/separation/CColorIndexedMarked.h"
#include "framework/separation/CSeparation.h"
#include "plugins/kalidor/SeparationUndoStep.h"

namespace {
constexpr int32_t kColorMark = CContainerMarked::kSelected;
// Bits of the sample's modifiers: 0x20 adds, 0xA0 (both) removes, and 0x80 alone only blinks.
constexpr int32_t kAddFlag = 0x20;
constexpr int32_t kSubtractFlag = 0x80;
} // namespace

SepFilterColorIndexedPane::SepFilterColorIndexedPane(wxControl* item, CMemoryController* controller,
                                                     CColorIndexedMarked* model, CLayout* layout,
                                                     CLayoutFillData* filler, void* userData)
    : SepFilterColorIndexedListPane(item, controller, model, layout, filler, userData)
{
    // A click toggles one cell: each cell is a colour in or out of the filter.
    SetSingleSelection(false);
    SetToggleMode(true);
}

void SepFilterColorIndexedPane::BroadcastCellSelected(int32_t row)
{
    CColorIndexedItem* entry = EntryAt(row);
    // A colour already in the filter ends here, before an undo step is opened.
    if (!entry || !m_filterColors || FilterColorLike(*entry))
        return;
    SeparationUndoStep<CSeparation> step(m_undoTarget, true);
    if (!m_filterColors->NewItem(entry))
        return;
    // Reached only when NewItem has returned an item, so a failed add is not committed.
    step.Commit();
    BroadcastFilterColors();
    // Other rows of the same colour are in the filter now as well.
    SyncMarks();
}

void SepFilterColorIndexedPane::BroadcastCellDeselected(int32_t row)
{
    if (!m_filterColors || (row != -1 && !EntryAt(row)))
        return;
    SeparationUndoStep<CSeparation> step(m_undoTarget, false);
    bool removed = false;
    if (row == -1) {
        // Item 0 is taken each time because the list shrinks. The starting count bounds the loop:
        // three colours take three passes.
        for (int32_t n = m_filterColors->GetCount(); n > 0; --n)
            if (CColorIndexedItem* first = m_filterColors->GetItemAt(0)) {
                m_filterColors->RemoveItem(first);
                // RemoveItem only detaches the colour; freeing it is up to this method.
                delete first;
                removed = true;
            }
        BroadcastFilterColors();
    } else if (CColorIndexedItem* color = FilterColorLike(*EntryAt(row))) {
        m_filterColors->RemoveItem(color);
        delete color;
        removed = true;
        BroadcastFilterColors();
    }
    step.Finish(removed);
    if (removed) {
        // Other rows of the removed colour still carry the mark and SyncMarks never clears any, so
        // all are cleared and rebuilt.
        m_model->Unmark(CContainerMarked::kAllEntries, kColorMark);
        SyncMarks();
    }
}

void SepFilterColorIndexedPane::BroadcastCellContext(ViewCellRecord&) {}

bool SepFilterColorIndexedPane::ObeyCommand(uint32_t, void*)
{
    return false;
}

void SepFilterColorIndexedPane::SyncMarks()
{
    for (int32_t i = 0; m_filterColors && i < m_filterColors->GetCount(); ++i)
        if (CColorIndexedItem* color = m_filterColors->GetItemAt(i))
            MarkRowsLike(*color, kColorMark, false);
}

void SepFilterColorIndexedPane::Restore()
{
    // The call below rebuilds marks only if it removed a colour, so they are cleared here in any
    // case.
    m_model->Unmark(CContainerMarked::kAllEntries, kColorMark);
    BroadcastCellDeselected(-1);
    Redraw();
}

void SepFilterColorIndexedPane::NewFilterMarks()
{
    m_model->Unmark(CContainerMarked::kAllEntries, kColorMark);
    SyncMarks();
}

void SepFilterColorIndexedPane::FilterColorsChanged()
{
    NewFilterMarks();
    Redraw();
}

void SepFilterColorIndexedPane::SampleAtRow(int32_t row, const EyedropperSample& sample)
{
    const bool add = sample.modifiers & kAddFlag, subtract = sample.modifiers & kSubtractFlag;
    // Both bits are tested first, since the test for add alone would also accept them.
    if (add && subtract) {
        m_model->Unmark(row, kColorMark);
        BroadcastCellDeselected(row);
    } else if (add) {
        m_model->Mark(row, kColorMark);
        BroadcastCellSelected(row);
    } else {
        // StartBlink does its own redraw, and neither the marks nor the filter change.
        StartBlink(row);
        return;
    }
    Redraw();
}
